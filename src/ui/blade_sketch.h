// The figure that shows what the current settings grow: three blades from one
// root at the left (least, greatest and middle bend and curling the settings
// allow) and, at the right, the outline of the blade's width profile. The
// preset picture and the panel thumbnail draw it through their own line sinks.
//
// Pixel coordinates grow right and down from the top left corner. Blade roots
// and the profile's root lie on row `height`, one below the last row.
#pragma once

#include <cstdint>
#include <memory>

#include "distribution/blade_list.h"
#include "distribution/random_source.h"
#include "settings/grass_settings.h"
#include "ui/line_clip.h"

enum class SketchLineKind { lowBlade, highBlade, middleBlade, profileCross, profileEdge };

// Ends are whole numbers of pixels, or non-finite (or enormous) when the
// settings are ones the panel's entry rules exclude; sinks clip them.
struct SketchLine {
  LineEnds ends;
  SketchLineKind kind = SketchLineKind::middleBlade;
};

struct SketchLineSink {
  void (*drawLine)(void *context, const SketchLine &line) = nullptr;
  void *context = nullptr;
};

// Where the figure sits in a width x height picture.
struct SketchLayout {
  int32_t bladeColumn = 0;    // the blades' root column, a fifth of the width
  int32_t profileColumn = 0;  // the profile's centre column, four times bladeColumn
  double bladeScale = 0.0;    // pixels per model unit of the blades: the height per blade length
  double profileScale = 0.0;  // pixels per unit of the profile, drawn at length 1
};

SketchLayout sketchLayout(const GrassSettings &settings, int width, int height);

// The scratch placement of all three blades, sized for the settings' blade
// segment count: that many + 1 zeroed entries in both arrays, everything else
// zero. Null when it cannot be made, which includes counts beyond
// kMaxSketchSegments (no panel allows them, only a preset can bring them, and
// no picture could show them).
inline constexpr int32_t kMaxSketchSegments = 100000;
std::unique_ptr<BladeSpot> makeSketchSpot(const GrassSettings &settings);

// Draws the figure for the settings into the sink. `spot` must come from
// makeSketchSpot for the same settings. With zeroCrook the blades are drawn
// without their random crook. Takes draws from `random` (the blades' segment
// lengths, and crook angles unless crook is 0) without reseeding it.
void drawBladeSketch(const GrassSettings &settings, BladeSpot &spot, int width, int height,
                     bool zeroCrook, RandomSource &random, const SketchLineSink &sink);
