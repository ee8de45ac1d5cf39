/*
 * Hands the tool a service table by name, taken from whichever set the single non-owning pointer
 * holds at the moment of the call, so a set has to be made current before the tool looks anything
 * up and replaced or cleared before it is destroyed.
 */
#include "services/service_registry.h"

#include <cstring>

namespace {

// The one current set: the service tables carry no context of their own.
HostServices *gCurrentServices = nullptr;

// The casts drop const because the look-up returns a plain void pointer; the int argument is
// ignored.
void *lookUp(const char *name, int) {
  HostServices *s = gCurrentServices;
  if (!s || !name) return nullptr;
  const auto is = [name](const char *service) { return std::strcmp(name, service) == 0; };
  if (is(LWMONITOR_SERVICE)) return const_cast<LWMonitorFuncs *>(s->monitor.table());
  if (is(LWMESSAGEFUNCS_SERVICE)) return const_cast<LWMessageFuncs *>(s->messages.table());
  if (is(LWOBJECTFUNCS_SERVICE)) return const_cast<LWObjectFuncs *>(s->objects.table());
  if (is(LWXPANEL_SERVICE)) return const_cast<LWXPanelFuncs *>(s->panels.table());
  if (is(LWSHELFFUNCS_SERVICE)) return const_cast<LWShelfFuncs *>(s->shelf.table());
  if (is(LWIMAGEUTIL_SERVICE)) return const_cast<LWImageUtil *>(s->images.table());
  return nullptr;
}

}  // namespace

void makeServicesCurrent(HostServices *services) { gCurrentServices = services; }

HostServices *currentServices() { return gCurrentServices; }

GlobalFunc *serviceLookup() { return lookUp; }
