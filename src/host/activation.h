// What happens when the user picks the tool: the host services are looked up,
// the density map choices collected, the preset shelf subscribed, and the host
// handed the tool record with every tool callback.
#pragma once

#include "swardsmith/host_services.h"

// The "MeshEditTool" activation function. local is the host's LWMeshEditTool.
// Returns AFUNC_OK, AFUNC_BADVERSION for any class version but 4 (or a record
// that cannot be filled), AFUNC_BADGLOBAL when a required service is missing.
int activateGrassTool(int version, GlobalFunc *global, void *local, void *serverData);
