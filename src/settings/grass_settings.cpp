/*
 * Builds the default settings and maps panel control ids to fields of a record. The pointers
 * fieldForControl returns lead into the record it was given, so writes through them change that
 * record directly and they last only as long as it does. Which of the two pointers is set tells
 * the caller the field's type.
 */
#include "settings/grass_settings.h"

#include <cstring>

#include "settings/control_ids.h"

GrassSettings makeDefaultSettings() {
  GrassSettings s;
  // Covers padding and the tool state fields not assigned below; records are compared byte for
  // byte, so no byte may be left undefined.
  std::memset(&s, 0, sizeof s);
  s.grassCount = 100;
  s.segmentCount = 5;
  s.bladeLength = 0.2;
  s.bladeWidth = 0.01;
  s.sizeVariation = 0.25;
  s.sizeByArea = 0;
  s.closed = 0;
  s.bladeShape = 0.5;
  s.crook = 0.1;
  s.growPower = 0.1;
  s.bend = 0.35;
  s.bendVariation = 0.1;
  s.curling = 0.5;
  // A share of curling, not an absolute amount: 0.1 of 0.5 is 0.05, a range from 0.45 to 0.55.
  s.curlingVariation = 0.1;
  s.polygonAngleLimit = kSystemPi;
  s.distributionPower = 0.8;
  s.iterations = 20;
  s.randomSeed = 10;
  s.shapeType = 0;
  s.previewGrassCount = 10;
  s.dependencePower = 0.4;
  s.densityMapIndex = 0;
  std::strcpy(s.surfaceName, "grass");
  std::strcpy(s.uvMapName, "grass");
  return s;
}

SettingField fieldForControl(GrassSettings &s, uint32_t controlId) {
  switch (controlId) {
    case kIdGrasses:
      return {&s.grassCount, nullptr};
    case kIdSegments:
      return {&s.segmentCount, nullptr};
    case kIdLength:
      return {nullptr, &s.bladeLength};
    case kIdWidth:
      return {nullptr, &s.bladeWidth};
    case kIdSizeVariation:
      return {nullptr, &s.sizeVariation};
    case kIdSizeByArea:
      return {&s.sizeByArea, nullptr};
    case kIdClosed:
      return {&s.closed, nullptr};
    case kIdShape:
      return {nullptr, &s.bladeShape};
    case kIdCrook:
      return {nullptr, &s.crook};
    case kIdGrowPower:
      return {nullptr, &s.growPower};
    case kIdBend:
      return {nullptr, &s.bend};
    case kIdBendVariation:
      return {nullptr, &s.bendVariation};
    case kIdCurling:
      return {nullptr, &s.curling};
    case kIdCurlingVariation:
      return {nullptr, &s.curlingVariation};
    case kIdPolygonAngleLimit:
      return {nullptr, &s.polygonAngleLimit};
    case kIdDistributionPower:
      return {nullptr, &s.distributionPower};
    case kIdIterations:
      return {&s.iterations, nullptr};
    case kIdRandomSeed:
      return {&s.randomSeed, nullptr};
    case kIdDensityMap:
      return {&s.densityMapIndex, nullptr};
    // Leads to tool state rather than a grass setting: a write through this pointer switches the
    // active flag itself.
    case kIdActive:
      return {&s.active, nullptr};
    case kIdPreviewGrasses:
      return {&s.previewGrassCount, nullptr};
    case kIdShapeType:
      return {&s.shapeType, nullptr};
    case kIdBgPolyCount:
      return {&s.bgPolyCount, nullptr};
    case kIdNoBgPolys:
      return {&s.noBgPolys, nullptr};
    case kIdDependencePower:
      return {nullptr, &s.dependencePower};
    // Buttons, the thumbnail, groups and the tab set end here with both pointers null, so callers
    // check exists() first.
    default: return {};
  }
}
