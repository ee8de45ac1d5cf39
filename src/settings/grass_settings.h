// The one record of grass settings, which is also the tool instance the host
// hands back to every callback. Records are copied whole; the preview and the
// sketches work on private copies that are never written back.
#pragma once

#include <cstdint>
#include <type_traits>

// The value of pi the system uses wherever pi is a value.
inline constexpr double kSystemPi = 3.1415926535;

inline constexpr int kSettingsTextSize = 80;

// Every blade has at least this many segments, whatever segmentCount says
// (only a preset can bring fewer).
inline constexpr int32_t kMinimumSegmentCount = 2;

// With sizeByArea, a polygon smaller than the mean brings its blades closer
// and makes them smaller, by its area over the mean but never below this.
inline constexpr double kSmallPolygonFloor = 0.7;

struct GrassSettings {
  int32_t grassCount;
  int32_t segmentCount;
  double bladeLength;        // model units
  double bladeWidth;         // model units, half-width at the root
  double sizeVariation;      // fraction
  int32_t sizeByArea;        // 0 or 1
  int32_t closed;            // 0 or 1
  double bladeShape;         // fraction
  double crook;              // radians
  double growPower;          // fraction
  double bend;               // fraction
  double bendVariation;      // fraction
  double curling;            // fraction
  double curlingVariation;   // fraction
  double polygonAngleLimit;  // radians
  double distributionPower;
  int32_t iterations;
  int32_t randomSeed;
  int32_t shapeType;         // index into the "Shape type" pop-up
  int32_t previewGrassCount;
  double dependencePower;    // fraction
  int32_t densityMapIndex;   // 0: none; k: the k-th weight map
  char surfaceName[kSettingsTextSize];
  char uvMapName[kSettingsTextSize];
  // Tool state.
  int32_t testCode;       // what test answers while no build runs (LWT_TEST_*)
  int32_t active;         // the tool is active
  int32_t redrawNeeded;   // the viewport preview must be redrawn
  int32_t makeRequested;  // "Make grass" was pressed and not yet served
  int32_t bgPolyCount;    // background polygons when build last ran
  int32_t noBgPolys;      // 1 when bgPolyCount is 0
};

// The segment count blades are built with: segmentCount raised to
// kMinimumSegmentCount. A placed blade's arrays hold this many + 1 entries.
inline int32_t bladeSegmentCount(const GrassSettings &settings) {
  return settings.segmentCount < kMinimumSegmentCount ? kMinimumSegmentCount
                                                      : settings.segmentCount;
}

static_assert(std::is_trivially_copyable_v<GrassSettings>,
              "the tool record is copied, saved and compared whole, byte for byte");

// The defaults: every setting at its default, both texts "grass", state zero.
GrassSettings makeDefaultSettings();

// The field behind a panel control id: exactly one of the two is set, or
// neither for an id without a field.
struct SettingField {
  int32_t *intField = nullptr;
  double *doubleField = nullptr;
  bool exists() const { return intField || doubleField; }
};

SettingField fieldForControl(GrassSettings &settings, uint32_t controlId);
