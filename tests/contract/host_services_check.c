/* The contract must build as C: a host written in C includes it unchanged. */
#include "swardsmith/host_services.h"

#include <stddef.h>

size_t contractDescriptorSize(void);

size_t contractDescriptorSize(void) {
  ModuleDescriptor descriptor = {0};
  return sizeof descriptor + sizeof(MeshEditOp) + sizeof(LWXPanelFuncs);
}
