// "Scene Objects 3": the vertex maps of the foreground layer by type, in file
// order. The names are copied when the maps are listed and stay unchanged
// until the next listing, because the tool keeps the texts it was given.
#pragma once

#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "scene/scene.h"

class ObjectService {
 public:
  ObjectService();

  const LWObjectFuncs *table() const { return &table_; }
  // Lists the maps of layer (null: none); call only while no tool keeps the
  // names of an earlier listing.
  void listMaps(const Layer *layer);
  // The names of one type in file order.
  std::vector<std::string> namesOf(LWID type) const;

 private:
  friend struct ObjectCallbacks;
  struct MapName {
    LWID type;
    std::string name;
  };
  LWObjectFuncs table_{};
  std::vector<MapName> maps_;
};
