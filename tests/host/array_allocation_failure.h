// Makes the next non-throwing array allocation of the test program fail, the
// way the module's capture store meets a host that reports more polygons than
// memory can hold. Every other allocation is served as usual.
#pragma once

void failNextNothrowArrayAllocation();
