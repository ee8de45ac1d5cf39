// What each control of the grass tool's panel does, in the words of the
// window: shown as its tooltip. The module gives its controls labels but no
// help, so the window keeps the texts, by the tool's control ids.
#pragma once

#include <cstdint>

// The help of a control, or null for a control the window knows nothing of.
const char *controlHelp(uint32_t controlId);
