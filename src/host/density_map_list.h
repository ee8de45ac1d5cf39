// The "Density map" choices: "none" followed by the scene's weight-map names,
// collected at activation. The names are the host's texts; nothing here copies
// or frees them.
#pragma once

#include <cstdint>
#include <memory>

#include "distribution/placement.h"

#include "swardsmith/host_services.h"

struct DensityMapNode {
  const char *name = nullptr;
  DensityMapNode *next = nullptr;
};

struct DensityMapList {
  DensityMapNode *head = nullptr;  // owned; null when the scene has no weight maps
  MeshEditOp *editOp = nullptr;    // the build in progress, set at the start of every build

  DensityMapList() = default;
  DensityMapList(const DensityMapList &) = delete;
  DensityMapList &operator=(const DensityMapList &) = delete;
  ~DensityMapList();

  void attach(MeshEditOp *op) { editOp = op; }
  // The k-th node counting from 1; null for k <= 0 or past the end.
  const DensityMapNode *nodeAt(int k) const;
  // Frees the nodes iteratively; the list is then empty.
  void releaseNodes();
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
  const DensityMapNode *node = nullptr;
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
