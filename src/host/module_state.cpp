#include "host/module_state.h"

namespace {
// Constructed when the module is loaded, before the host calls anything.
std::unique_ptr<ModuleState> gModuleState = std::make_unique<ModuleState>();
}  // namespace

ModuleState &moduleState() { return *gModuleState; }

void resetModuleState() { gModuleState = std::make_unique<ModuleState>(); }
