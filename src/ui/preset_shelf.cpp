#include "ui/preset_shelf.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// A double beyond the float range is stored as the nearest float, where a
// plain conversion would be undefined.
float narrowToFloat(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// Each item of a preset: an int32 field or a double field stored as a float.
// The reader and writer visit the same list, so the two can never disagree
// on the order.
template <typename Visitor>
void visitPresetItems(GrassSettings &s, Visitor &&item) {
  item(s.grassCount);
  item(s.segmentCount);
  item(s.bladeLength);
  item(s.bladeWidth);
  item(s.sizeVariation);
  item(s.sizeByArea);
  item(s.closed);
  item(s.bladeShape);
  item(s.crook);
  item(s.growPower);
  item(s.bend);
  item(s.bendVariation);
  item(s.curling);
  item(s.curlingVariation);
  item(s.polygonAngleLimit);
  item(s.distributionPower);
  item(s.iterations);
  item(s.randomSeed);
  item(s.shapeType);
  item(s.dependencePower);
}

// Reads one item; the field keeps its value when the data end, when the
// reader is missing, or when a float is not finite (no later use of the
// settings is prepared for one).
struct PresetReader {
  const LWLoadState *state;

  void operator()(int32_t &field) const {
    int32_t value = field;
    if (state->readI4 && state->readI4(state->readData, &value, 1) == 1) field = value;
  }
  void operator()(double &field) const {
    float value = 0.0f;
    if (state->readFP && state->readFP(state->readData, &value, 1) == 1 && std::isfinite(value)) {
      field = value;
    }
  }
};

struct PresetWriter {
  const LWSaveState *state;

  void operator()(int32_t &field) const {
    if (state->writeI4) state->writeI4(state->writeData, &field, 1);
  }
  void operator()(double &field) const {
    const float value = narrowToFloat(field);
    if (state->writeFP) state->writeFP(state->writeData, &value, 1);
  }
};

}  // namespace

void readPresetItems(GrassSettings &record, const LWLoadState &state) {
  visitPresetItems(record, PresetReader{&state});
}

void writePresetItems(GrassSettings &record, const LWSaveState &state) {
  visitPresetItems(record, PresetWriter{&state});
}
