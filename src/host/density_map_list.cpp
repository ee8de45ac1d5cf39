/*
 * Builds the weight-map choices as an owned linked list and a parallel name array. Name index k
 * and nodeAt(k) give the same map; index 0 is no map.
 */
#include "host/density_map_list.h"

DensityMapList::~DensityMapList() { releaseNodes(); }

const DensityMapNode *DensityMapList::nodeAt(int k) const {
  if (k <= 0) return nullptr;
  int position = 1;
  for (const DensityMapNode *node = head; node; node = node->next, ++position) {
    if (position == k) return node;
  }
  return nullptr;
}

void DensityMapList::releaseNodes() {
  DensityMapNode *node = head;
  head = nullptr;
  while (node) {
    DensityMapNode *next = node->next;
    delete node;
    node = next;
  }
}

DensityMapChoices createDensityMapList(const LWObjectFuncs &objects) {
  DensityMapChoices choices;
  choices.list = std::make_unique<DensityMapList>();
  const int n = objects.numVMaps(LWVMAP_WGHT);
  const int count = n > 0 ? n : 0;
  // Three maps need five slots: "none" at 0, names at 1 to 3, null at 4.
  choices.names = std::make_unique<const char *[]>(count + 2);
  choices.names[0] = "none";
  // Points at the link to fill next, keeping the host's order.
  DensityMapNode **tail = &choices.list->head;
  for (int i = 0; i < count; ++i) {
    const char *name = objects.vmapName(LWVMAP_WGHT, i);
    *tail = new DensityMapNode{name, nullptr};
    tail = &(*tail)->next;
    choices.names[i + 1] = name;
  }
  choices.names[count + 1] = nullptr;
  return choices;
}
