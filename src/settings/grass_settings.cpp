/*
 * Makes the default settings record and finds the record field that a panel control edits. The
 * pointers handed out reach into the caller's own record, so a write through them changes it at
 * once and they last only as long as it does.
 */
#include "settings/grass_settings.h"

#include <cstring>

GrassSettings makeDefaultSettings() {
  GrassSettings s;
  // Gives the tool state its zeros, as no line below sets testCode, active or the other state
  // fields.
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
  s.curlingVariation = 0.1;
  // A half turn, the largest angle that two directions can have between them.
  s.polygonAngleLimit = kSystemPi;
  s.distributionPower = 0.8;
  s.iterations = 20;
  s.randomSeed = 10;
  s.shapeType = 0;
  s.previewGrassCount = 10;
  s.dependencePower = 0.4;
  s.densityMapIndex = 0;
  // Takes 6 of the 80 bytes, terminator included.
  std::strcpy(s.surfaceName, "grass");
  std::strcpy(s.uvMapName, "grass");
  return s;
}

SettingField fieldForControl(GrassSettings &s, uint32_t controlId) {
  switch (controlId) {
    case 0x8002: return {&s.grassCount, nullptr};
    case 0x8003: return {&s.segmentCount, nullptr};
    case 0x8004: return {nullptr, &s.bladeLength};
    case 0x8005: return {nullptr, &s.bladeWidth};
    case 0x8006: return {nullptr, &s.sizeVariation};
    case 0x8007: return {&s.sizeByArea, nullptr};
    case 0x8008: return {&s.closed, nullptr};
    case 0x8009: return {nullptr, &s.bladeShape};
    case 0x800a: return {nullptr, &s.crook};
    case 0x800b: return {nullptr, &s.growPower};
    case 0x800c: return {nullptr, &s.bend};
    case 0x800d: return {nullptr, &s.bendVariation};
    case 0x800e: return {nullptr, &s.curling};
    case 0x800f: return {nullptr, &s.curlingVariation};
    case 0x8010: return {nullptr, &s.polygonAngleLimit};
    case 0x8011: return {nullptr, &s.distributionPower};
    case 0x8012: return {&s.iterations, nullptr};
    case 0x8013: return {&s.randomSeed, nullptr};
    case 0x8014: return {&s.densityMapIndex, nullptr};
    case 0x8018: return {&s.active, nullptr};
    case 0x8023: return {&s.previewGrassCount, nullptr};
    case 0x8024: return {&s.shapeType, nullptr};
    case 0x8025: return {&s.bgPolyCount, nullptr};
    case 0x8026: return {&s.noBgPolys, nullptr};
    case 0x8027: return {nullptr, &s.dependencePower};
    // Ids in the gaps, such as 0x8015 to 0x8017, end here with both pointers null, so callers must
    // check exists() or the pointer before writing.
    default: return {};
  }
}
