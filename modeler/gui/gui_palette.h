// The window's own colours, fixed so that a screenshot can be checked.
#pragma once

#include "view/raster.h"

namespace gui_palette {
// Behind every window of the interface; opaque, so that it shows as is.
inline constexpr RasterColour kWindowBackground{36, 40, 48};
inline constexpr RasterColour kScreenBackground{20, 22, 26};
}  // namespace gui_palette
