// The build callback: the tool's only way to change the mesh. A call is a
// capture pass (the selected foreground polygons copied into the module),
// a make pass ("Make grass": place and build every blade under a cancellable
// monitor), or nothing but the end of a request.
#pragma once

#include "swardsmith/host_services.h"

// Always returns null: problems reach the user through the message service.
const char *buildGrass(void *instance, MeshEditOp *op);
