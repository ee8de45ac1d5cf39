// The draw callback: a wireframe of "Preview grasses" blades placed over the
// captured polygons, drawn from a private copy of the tool record.
#pragma once

#include "swardsmith/host_services.h"

// Changes nothing in the tool record but redrawNeeded, which only a completed draw clears.
void drawGrassPreview(void *instance, LWWireDrawAccess *access);
