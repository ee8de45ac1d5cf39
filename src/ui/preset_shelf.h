// The preset data of the tool's shelf presets: 20 items (no header, no
// count) written and read through the host's state I/O.
#pragma once

#include "settings/grass_settings.h"
#include "swardsmith/host_services.h"

// The side of the square picture each preset is shown with.
inline constexpr int kPresetPictureSize = 128;

// Reads the 20 items into the record as they stand (no entry rules); an item
// that cannot be read, or a float that is not finite, keeps the record's value.
void readPresetItems(GrassSettings &record, const LWLoadState &state);
// Writes the 20 items, doubles narrowed to float.
void writePresetItems(GrassSettings &record, const LWSaveState &state);
