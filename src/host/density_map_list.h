// The "Density map" choices: "none" followed by the scene's weight-map names,
// collected at activation. The names are the host's texts; nothing here copies
// or frees them.
#pragma once

#include <memory>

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

// Builds the list and the pop-up's null-terminated array ("none", the names,
// null) from the object service.
struct DensityMapChoices {
  std::unique_ptr<DensityMapList> list;
  std::unique_ptr<const char *[]> names;
};
DensityMapChoices createDensityMapList(const LWObjectFuncs &objects);
