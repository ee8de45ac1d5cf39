// The built-in scene that `grow` and `preview` use when no input file is given.
#pragma once

#include "scene/scene.h"

// A hilly ground 4 m square (x and z from -2 to 2, Y up) of 24 x 24 quads on
// one layer, number 0, surface "Ground". Heights come from a few sines, so the
// slope passes 30 degrees in places. Every quad faces up: (v1 - v0) x (v3 - v0)
// has a positive y. Two weight maps: "Density", 1 in the middle fading to
// -0.5 towards the edges, and "Path", 1 along a winding strip and 0 away from
// it. Always the same scene.
Scene makeDemoScene();
