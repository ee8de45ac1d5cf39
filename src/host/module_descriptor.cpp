// What the host reads from the module file: the descriptor, the one tool
// server and its tags. This is the module's only exported symbol; the
// defaults and the clock-seeded random source are made when the file is
// loaded, before the host calls anything.
#include <cstdint>

#include "host/activation.h"
#include "swardsmith/host_services.h"

namespace {

// Any non-null token tells the host that startup succeeded; the module keeps
// no startup state, so shutdown ignores the token it is given back.
constexpr uintptr_t kStartupToken = 4;

void *moduleStartup() { return reinterpret_cast<void *>(kStartupToken); }

void moduleShutdown(void *) {}

ServerTagInfo gToolTags[] = {
    {"Swardsmith2", SRVTAG_USERNAME | LANGID_USENGLISH},
    {"Grass", SRVTAG_BUTTONNAME | LANGID_USENGLISH},
    {"create/elements", SRVTAG_MENU},
    {"create", SRVTAG_CMDGROUP},
    {"pol", SRVTAG_ENABLE},
    {"", 0},
};

ServerRecord gServers[] = {
    {"MeshEditTool", "Swardsmith2", activateGrassTool, gToolTags},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" {
__attribute__((visibility("default"))) ModuleDescriptor _mod_descrip = {
    MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE, moduleStartup, moduleShutdown, gServers,
};
}
