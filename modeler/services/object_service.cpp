/*
 * Answers the tool's questions about vertex maps from a copy that listMaps takes of one layer; the
 * callbacks carry no object, so they reach that copy through currentServices.
 */
#include "services/object_service.h"

#include "services/service_registry.h"

struct ObjectCallbacks {
  static const ObjectService *service() {
    const HostServices *services = currentServices();
    return services ? &services->objects : nullptr;
  }

  static int numVMaps(LWID type) {
    const ObjectService *s = service();
    if (!s) return 0;
    int n = 0;
    for (const auto &map : s->maps_) n += map.type == type ? 1 : 0;
    return n;
  }

  // The index counts only maps of the asked type: with types A, B, A, index 1 of type A passes
  // over B and gives the third entry. An index past the last match gives null.
  static const char *vmapName(LWID type, int index) {
    const ObjectService *s = service();
    if (!s || index < 0) return nullptr;
    for (const auto &map : s->maps_) {
      if (map.type != type) continue;
      if (index-- == 0) return map.name.c_str();
    }
    return nullptr;
  }
};

ObjectService::ObjectService() {
  table_.numVMaps = ObjectCallbacks::numVMaps;
  table_.vmapName = ObjectCallbacks::vmapName;
}

void ObjectService::listMaps(const Layer *layer) {
  maps_.clear();
  if (!layer) return;
  for (const VertexMap &map : layer->vertexMaps) maps_.push_back({map.type, map.name});
}

std::vector<std::string> ObjectService::namesOf(LWID type) const {
  std::vector<std::string> names;
  for (const auto &map : maps_) {
    if (map.type == type) names.push_back(map.name);
  }
  return names;
}
