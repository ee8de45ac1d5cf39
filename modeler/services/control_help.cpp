/*
 * Holds a fixed table of help texts and searches it from the top for an exact data name.
 */
#include "services/control_help.h"

namespace {

// Both members point at string literals, which last as long as the program, so a text handed out
// never needs freeing.
struct ControlHelp {
  const char *dataName;
  const char *text;
};

// The names are lookup keys and must match the panel's letter for letter, odd spellings such as
// "Segmens" and "Bentd variations" included; tidying one here alone would leave its control
// without help. A text split over several lines is joined by the compiler with nothing in between,
// so each piece but the last ends in a space. Keep new texts without a closing full stop, as
// callers may add to them.
const ControlHelp kHelp[] = {
    {"About", "Who made the tool"},
    {"Presets",
     "Opens or closes the preset shelf: the factory presets and your own. A click on a picture "
     "applies that preset"},
    {"Add preset", "Puts the current settings on your shelf as a new preset, with their picture"},
    {"Make grass",
     "Grows the grass on the selected polygons of the foreground layer. File > Undo takes it out "
     "again"},
    {"",
     "Three blades (the least, the greatest and the middle bend and curling the settings allow) "
     "and the width profile of a blade"},
    {"Shape type",
     "The cross-section of a blade; off while the background layer holds a template, whose "
     "points are the cross-section instead"},
    {"Grasses", "How many blades to grow"},
    {"Segmens", "Segments along each blade: more make smoother bends"},
    {"Length", "Length of a blade, in model units"},
    {"Width",
     "Half-width of a blade at its root, in model units; off while the background layer holds a "
     "template"},
    {"Size Variations", "How much the size differs from blade to blade"},
    {"Size Depends on polygon area", "Blades on larger polygons grow larger"},
    {"Dependence power", "How strongly the polygon's area sets the blade size"},
    {"Closed",
     "Closes the blade's cross-section with one more polygon per level; needs a template in the "
     "background layer"},
    {"Shape", "How fast the width grows from the tip towards the root"},
    {"Crook", "Range of the random crook of each segment and of the blade's start"},
    {"Grow power", "Upward pull on every segment: more keeps the blades upright"},
    {"Bend", "How strongly the blades bend over"},
    {"Bentd variations", "How much the bend differs from blade to blade"},
    {"Curling",
     "How the bend is spread along the blade: low bends near the root, high near the tip"},
    {"Curling variations", "How much the curling differs from blade to blade"},
    {"Limit polygon angle", "The steepest polygon that carries blades; 180 degrees: no limit"},
    {"Distribution Power",
     "How evenly the roots are spaced: 0 lets them bunch, higher keeps them apart"},
    {"Iterations", "Candidate roots tried for each blade: more give evener spacing"},
    {"Random seed",
     "Seed of the layout: the same seed, settings and polygons grow the same grass; 0 gives a "
     "new layout every time and names the seed it chose"},
    {"Density map",
     "A weight map of the foreground layer that thins the grass where its weight is low; a "
     "weight of 0 thins but does not clear: to keep grass off an area, leave its polygons "
     "unselected"},
    {"Preview grasses", "Blades in the live wireframe preview"},
};

}  // namespace

// The comparison is by content and heeds case, so "length" does not find "Length". The first match
// wins, which means a second entry under the same name would not be reached. A caller must test
// for null before making a std::string of the result.
const char *controlHelp(const std::string &dataName) {
  for (const ControlHelp &help : kHelp) {
    if (dataName == help.dataName) return help.text;
  }
  return nullptr;
}
