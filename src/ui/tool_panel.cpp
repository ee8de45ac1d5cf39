/*
 * Builds the tool's panel from one control table and moves values between the host and the tool
 * record. makeToolPanel creates the panel from the table, applies the hints, then describes the
 * data with panelDataGet and panelDataSet as its access functions. An edit enters through
 * panelDataSet, which finds the field by control id, stores the value, bounds it with
 * applyEntryRule and raises the record's flags. Growing happens elsewhere: requestMake and the
 * edits only leave marks in the record for a later build call.
 */
#include "ui/tool_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "blade/blade_outline.h"
#include "swardsmith/hint_tokens.h"

namespace {

// The "Density map" pop-up when the tool was never activated: just "none".
constexpr const char *kNoWeightMaps[] = {"none", nullptr};

constexpr const char *kPanelTitle = "Quen's Swardsmith2";

// Every control in panel order with its label and control type, and the data
// name and data type the host reads its value by. The data name equals the
// label except for 0x800d, whose host-visible name is "Bentd variations".
struct PanelControl {
  uint32_t id;
  const char *label;
  const char *controlType;
  const char *dataName;
  // Can differ from controlType: "Length" is edited as a distance but its value passes as a float,
  // and "Closed" is a Boolean control over an integer.
  const char *dataType;
};

// Both host lists are built from this table, so a new control is added here once and also needs a
// field in fieldForControl if it holds a value. The names serve for lookup as well as display: the
// API tests set "Segmens" by exactly this spelling, so changing a label changes what callers must
// write.
constexpr PanelControl kPanelControls[] = {
    {kIdAbout, "About", "vButton", "About", "vButton"},
    {kIdPresets, "Presets", "vButton", "Presets", "vButton"},
    {kIdAddPreset, "Add preset", "vButton", "Add preset", "vButton"},
    {kIdMakeGrass, "Make grass", "vButton", "Make grass", "vButton"},
    {kIdThumbnail, "", "dThumbnail", "", "dThumbnail"},
    {kIdShapeType, "Shape type", "iPopChoice", "Shape type", "iPopChoice"},
    {kIdGrasses, "Grasses", "integer", "Grasses", "integer"},
    {kIdSegments, "Segmens", "integer", "Segmens", "integer"},
    {kIdLength, "Length", "distance", "Length", "float"},
    {kIdWidth, "Width", "distance", "Width", "float"},
    {kIdSizeVariation, "Size Variations", "percent", "Size Variations", "float"},
    {kIdSizeByArea, "Size Depends on polygon area", "iBoolean", "Size Depends on polygon area",
     "integer"},
    {kIdDependencePower, "Dependence power", "percent", "Dependence power", "float"},
    {kIdClosed, "Closed", "iBoolean", "Closed", "integer"},
    {kIdShape, "Shape", "percent", "Shape", "float"},
    {kIdCrook, "Crook", "angle", "Crook", "float"},
    {kIdGrowPower, "Grow power", "percent", "Grow power", "float"},
    {kIdBend, "Bend", "percent", "Bend", "float"},
    {kIdBendVariation, "Bend variations", "percent", "Bentd variations", "float"},
    {kIdCurling, "Curling", "percent", "Curling", "float"},
    {kIdCurlingVariation, "Curling variations", "percent", "Curling variations", "float"},
    {kIdPolygonAngleLimit, "Limit polygon angle", "angle", "Limit polygon angle", "float"},
    {kIdDistributionPower, "Distribution Power", "float", "Distribution Power", "float"},
    {kIdIterations, "Iterations", "integer", "Iterations", "integer"},
    {kIdRandomSeed, "Random seed", "integer", "Random seed", "integer"},
    {kIdDensityMap, "Density map", "iPopChoice", "Density map", "integer"},
    {kIdActive, "--hidden--", "integer", "--hidden--", "integer"},
    {kIdBgPolyCount, "--hidden--", "integer", "--hidden--", "integer"},
    {kIdNoBgPolys, "--hidden--", "integer", "--hidden--", "integer"},
    {kIdPreviewGrasses, "Preview grasses", "integer", "Preview grasses", "integer"},
};
constexpr size_t kControlCount = std::size(kPanelControls);

// The host's view panel takes its control and data lists as writable arrays,
// each ended by an entry with id 0.
std::array<LWXPanelControl, kControlCount + 1> toolControls() {
  // The empty braces zero the whole array. The loop fills all but the last entry, which stays zero
  // and ends the list.
  std::array<LWXPanelControl, kControlCount + 1> controls{};
  for (size_t k = 0; k < kControlCount; ++k) {
    const PanelControl &c = kPanelControls[k];
    controls[k] = {c.id, c.label, c.controlType};
  }
  return controls;
}

// Walks the same table as toolControls, so entry k describes the same control in both lists; here
// too the spare last entry stays zero as the end mark.
std::array<LWXPanelDataDesc, kControlCount + 1> toolDataDescription() {
  std::array<LWXPanelDataDesc, kControlCount + 1> data{};
  for (size_t k = 0; k < kControlCount; ++k) {
    const PanelControl &c = kPanelControls[k];
    data[k] = {c.id, c.dataName, c.dataType};
  }
  return data;
}

// Title, buttons, pop-ups, groups, tabs, enable rules, ranges, the thumbnail
// and the hidden state controls, in the order the host applies them.
void applyHints(const LWXPanelFuncs &panelFuncs, LWXPanelID panel, const PanelHandlers &handlers,
                const char *const *densityMapNames) {
  // clang-format off
  LWXPanelHint hints[] = {
      XPH_LABEL, 0, xpText(kPanelTitle), 0,
      XPH_BUTNOTIFY, kIdAbout, xpFunc(handlers.about),
      XPH_BUTNOTIFY, kIdMakeGrass, xpFunc(handlers.makeGrass),
      XPH_DIVADD, kIdMakeGrass, 0,
      XPH_DIVADD, kIdAddPreset, 0,
      XPH_STRLIST, kIdDensityMap, xpTexts(densityMapNames ? densityMapNames : kNoWeightMaps), 0,
      XPH_STRLIST, kIdShapeType, xpTexts(kShapeTypeNames), 0,
      XPH_GROUP, kIdBasicGroup, kIdShapeType, kIdGrasses, kIdSegments, kIdLength, kIdWidth,
          kIdSizeVariation, kIdShape, kIdCrook, kIdGrowPower, kIdBend, kIdCurling, kIdRandomSeed, 0,
      XPH_LABEL, kIdBasicGroup, xpText("Basic"), 0,
      XPH_DIVADD, kIdSegments, 0,
      XPH_DIVADD, kIdSizeVariation, 0,
      XPH_DIVADD, kIdCurling, 0,
      XPH_GROUP, kIdAdvancedGroup, kIdSizeByArea, kIdDependencePower, kIdClosed, kIdBendVariation,
          kIdCurlingVariation, kIdPolygonAngleLimit, kIdDistributionPower, kIdIterations,
          kIdDensityMap, 0,
      XPH_LABEL, kIdAdvancedGroup, xpText("Advanced"), 0,
      XPH_DIVADD, kIdClosed, 0,
      XPH_DIVADD, kIdPolygonAngleLimit, 0,
      XPH_DIVADD, kIdIterations, 0,
      XPH_TABS, kIdTabs, kIdBasicGroup, kIdAdvancedGroup, 0,
      XPH_BUTNOTIFY, kIdPresets, xpFunc(handlers.presets),
      XPH_BUTNOTIFY, kIdAddPreset, xpFunc(handlers.addPreset),
      XPH_DESTROYNOTIFY, xpFunc(handlers.destroyed), 0,
      XPH_ENABLEMSG_IF, kIdActive, xpText("Tool is currently inactive."), 0, 0,
          kIdBasicGroup, kIdAdvancedGroup, 0,
      XPH_ENABLEMSG_IF, kIdBgPolyCount, xpText("Need a template in background layer."), 0, 0,
          kIdClosed, 0,
      XPH_ENABLEMSG_IF, kIdNoBgPolys, xpText("There is a template in background layer."), 0, 0,
          kIdShapeType, kIdWidth, 0,
      XPH_ENABLEMSG_IF, kIdSizeByArea, xpText("Enable size depends on polygon area"), 0, 0,
          kIdDependencePower, 0,
      XPH_MINMAXSTEP, kIdGrasses, 1, 20000, 1,
      XPH_MINMAXSTEP, kIdSegments, 2, 25, 1,
      XPH_MINMAXSTEP, kIdLength, 0, 2, 1,
      XPH_MINMAXSTEP, kIdWidth, 0, 1, 1,
      XPH_MINMAXSTEP, kIdPreviewGrasses, 1, 50, 1,
      XPH_DRAWAREA, kIdThumbnail, 0, XPDRAW_LARGE,
      XPH_DRAWFUNC, kIdThumbnail, xpFunc(handlers.drawThumbnail),
      XPH_HIDE, kIdActive, -1, 0, 0,
      XPH_HIDE, kIdBgPolyCount, -1, 0, 0,
      XPH_HIDE, kIdNoBgPolys, -1, 0, 0,
      XPH_END,
  };
  // clang-format on
  panelFuncs.hint(panel, 0, hints);
}

// These three carry the tool's state for the enable rules in applyHints. The host may read them
// through panelDataGet, but panelDataSet refuses them, so an edit cannot switch those rules.
bool isHiddenState(uint32_t vid) {
  return vid == kIdActive || vid == kIdBgPolyCount || vid == kIdNoBgPolys;
}

// What the user types is bounded only where a value would make no blade.
void applyEntryRule(GrassSettings &s, uint32_t vid) {
  // Works on the value already stored in the record, so it must run after the store. A control not
  // listed keeps what was entered. For the count, -5 becomes 1 while 30000 stays, since only the
  // lower end is bounded here.
  switch (vid) {
    case kIdGrasses:
      s.grassCount = std::max(s.grassCount, int32_t{1});
      break;
    case kIdSegments:
      // The bound comes from the blade code instead of a second limit written here; an entry of 1
      // reads back as 2.
      s.segmentCount = bladeSegmentCount(s);
      break;
    case kIdLength:
      // Zero and negative lengths are replaced, not clamped to the nearest positive value: -1
      // becomes 0.1, while 0.001 is kept.
      if (s.bladeLength <= 0.0) s.bladeLength = 0.1;
      break;
    case kIdWidth:
      if (s.bladeWidth <= 0.0) s.bladeWidth = 0.01;
      break;
    case kIdShape:
      // Keeps the shape off both extremes: 0 becomes 0.02 and 1 becomes 0.98.
      s.bladeShape = std::clamp(s.bladeShape, 0.02, 0.98);
      break;
    default:
      break;
  }
}

}  // namespace

// The control and data lists are local arrays that end with this function; the host gets pointers
// to them during the calls. Creation comes first because the hints and the description both need
// the panel it returns.
LWXPanelID makeToolPanel(const LWXPanelFuncs &panelFuncs, const PanelHandlers &handlers,
                         const char *const *densityMapNames) {
  auto controls = toolControls();
  const LWXPanelID panel = panelFuncs.create(LWXP_VIEW, controls.data());
  if (!panel) return nullptr;
  applyHints(panelFuncs, panel, handlers, densityMapNames);
  auto data = toolDataDescription();
  panelFuncs.describe(panel, data.data(), panelDataGet, panelDataSet);
  return panel;
}

// Returns a pointer into the record itself, not a copy, so it is valid only as long as the record.
// An integer field wins over a double one; with neither, as for a control without a value, the
// null double pointer is what goes back.
void *panelDataGet(void *instance, uint32_t vid) {
  if (!instance) return nullptr;
  const SettingField field = fieldForControl(*static_cast<GrassSettings *>(instance), vid);
  if (field.intField) return field.intField;
  return field.doubleField;
}

int panelDataSet(void *instance, uint32_t vid, void *value) {
  if (!instance || !value || isHiddenState(vid)) return LWXPRC_NONE;
  GrassSettings &record = *static_cast<GrassSettings *>(instance);
  const SettingField field = fieldForControl(record, vid);
  if (field.intField) {
    // The host passes an untyped pointer, and copying the bytes makes no demand on its alignment
    // or real type.
    std::memcpy(field.intField, value, sizeof(int32_t));
  } else if (field.doubleField) {
    // Copied to a local first, so that a refused entry leaves the old value and the flags as they
    // were.
    double entered;
    std::memcpy(&entered, value, sizeof entered);
    // A non-finite length, angle or fraction would reach every blade the
    // tool grows; such an entry is refused rather than stored.
    if (!std::isfinite(entered)) return LWXPRC_NONE;
    *field.doubleField = entered;
  } else {
    return LWXPRC_NONE;
  }
  // Comes after the store because the rule reads the field, and before the flags so that they
  // announce the bounded value.
  applyEntryRule(record, vid);
  record.testCode = LWT_TEST_UPDATE;
  record.redrawNeeded = 1;
  return LWXPRC_DRAW;
}

// Raises flags and returns at once. Unlike an edit in panelDataSet, it leaves redrawNeeded alone.
void requestMake(GrassSettings &record) {
  record.makeRequested = 1;
  record.testCode = LWT_TEST_UPDATE;
}
