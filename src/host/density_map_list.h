// The "Density map" choices: "none" followed by the scene's weight-map names,
// collected at activation. The names are the host's texts; nothing here copies
// or frees them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "distribution/placement.h"
#include "swardsmith/host_services.h"

struct DensityMapList {
  std::vector<const char *> names;  // the scene's weight maps in the host's order
  MeshEditOp *editOp = nullptr;     // the build in progress, set at the start of every build

  void attach(MeshEditOp *op) { editOp = op; }
  bool empty() const { return names.empty(); }
  // Whether k, counting from 1, names a map of the list.
  bool hasMap(int k) const { return k >= 1 && static_cast<size_t>(k) <= names.size(); }
  // The k-th name counting from 1; null for k <= 0 or past the end.
  const char *nameAt(int k) const {
    return hasMap(k) ? names[static_cast<size_t>(k - 1)] : nullptr;
  }
};

// The mean value of the polygon's vertices in weight map `name`, summed in
// single precision; vertices without a value count as 0. 1 when the list has
// no maps or no name is given, 0 when the host knows no such polygon or the
// polygon has no vertices.
double densityWeight(const DensityMapList &list, LWPolID polygon, const char *name);

// Placement's weights from the map chosen by densityMapIndex, read through
// the list's attached edit operation; none when no map is chosen or the list
// has no such map. The list must outlive the placement run.
struct DensityMapWeights {
  const DensityMapList *list = nullptr;
  bool chosen = false;  // the index names a map of the list
  const char *name = nullptr;
  DensityWeights weights() const;
};
DensityMapWeights densityMapWeights(const DensityMapList *list, int32_t densityMapIndex);

// Builds the list and the pop-up's null-terminated array ("none", the names,
// null) from the object service.
struct DensityMapChoices {
  std::unique_ptr<DensityMapList> list;
  std::unique_ptr<const char *[]> names;
};
DensityMapChoices createDensityMapList(const LWObjectFuncs &objects);
