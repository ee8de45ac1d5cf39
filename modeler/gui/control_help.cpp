/*
 * Looks up the help text of a panel control by its id in one fixed table. The texts are string
 * literals, so a returned pointer stays valid for the whole run and the caller frees nothing.
 */
#include "gui/control_help.h"

namespace {

// One row of the table: the control's id and the text shown for it, with the line breaks already
// in place.
struct ControlHelp {
  uint32_t id;
  const char *text;
};

// The rows are not in id order (0x801b is followed by 0x8024 and then 0x8002), so a lookup has to
// scan them and a new row may go anywhere. An id should stand here once, since the first match
// wins and a later row with the same id would never be reached. Limits quoted in a text, such as 1
// to 20000 blades, are plain words that nothing here checks against the control.
const ControlHelp kHelp[] = {
    {0x8001, "Who made the tool."},
    {0x8019, "Opens or closes the preset shelf: the factory presets and your own.\n"
             "A click on a picture applies that preset."},
    {0x801a, "Puts the current settings on your shelf as a new preset, with their picture."},
    {0x801c, "Grows the grass on the selected polygons of the foreground layer.\n"
             "File > Undo takes it out again."},
    {0x801b, "Three blades (the least, the greatest and the middle bend and curling\n"
             "the settings allow) and the width profile of a blade."},
    {0x8024, "The cross-section of a blade. Off while the background layer holds a\n"
             "template, whose points are the cross-section instead."},
    {0x8002, "How many blades \"Make grass\" grows, 1 to 20000."},
    {0x8003, "Segments along each blade, 2 to 25: more make smoother bends."},
    {0x8004, "Length of a blade, in metres."},
    {0x8005, "Half-width of a blade at its root, in metres. Off while the background\n"
             "layer holds a template."},
    {0x8006, "How much the size differs from blade to blade."},
    {0x8007, "Blades on larger polygons grow larger."},
    {0x8027, "How strongly the polygon's area sets the blade size."},
    {0x8008, "Closes the blade's cross-section with one more polygon per level.\n"
             "Needs a template in the background layer."},
    {0x8009, "How fast the width grows from the tip towards the root."},
    {0x800a, "Range of the random crook of each segment and of the blade's start."},
    {0x800b, "Upward pull on every segment: more keeps the blades upright."},
    {0x800c, "How strongly the blades bend over."},
    {0x800d, "How much the bend differs from blade to blade."},
    {0x800e, "How the bend is spread along the blade: low bends near the root,\n"
             "high near the tip."},
    {0x800f, "How much the curling differs from blade to blade."},
    {0x8010, "The steepest polygon that carries blades; 180 degrees: no limit."},
    {0x8011, "How evenly the roots are spaced: 0 lets them bunch, higher keeps them apart."},
    {0x8012, "Candidate roots tried for each blade: more give evener spacing."},
    {0x8013, "Seed of the layout: the same seed, settings and polygons grow the same\n"
             "grass. 0 gives a new layout every time."},
    {0x8014, "A weight map of the foreground layer that thins the grass where its\n"
             "weight is low. A weight of 0 thins but does not clear: to keep grass\n"
             "off an area, leave its polygons unselected in the scene."},
    {0x8023, "Blades in the live preview of the viewport."},
};

}  // namespace

// Compares the id with row after row: 0x8004 gives the text on blade length, while 0x8015 has no
// row and gives null, which the caller must test for before using the text.
const char *controlHelp(uint32_t controlId) {
  for (const ControlHelp &help : kHelp) {
    if (help.id == controlId) return help.text;
  }
  return nullptr;
}
