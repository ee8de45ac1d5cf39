/*
 * Collects the weight-map choices and turns the chosen one into a weight per polygon.
 * densityMapWeights resolves the index to a name, weights() pairs that record with a callback, and
 * the callback reads the host's values through the edit operation attached to the list.
 */
#include "host/density_map_list.h"

double densityWeight(const DensityMapList &list, LWPolID polygon, const char *name) {
  if (list.empty() || !name) return 1.0;
  const MeshEditOp *op = list.editOp;
  if (!op) return 0.0;  // no build in progress: nothing can be read
  // Selects the map that vmapVec refers to, so it must come before the pointInfo calls.
  op->pointVSet(op->state, nullptr, LWVMAP_WGHT, name);
  const EDPolygonInfo *info = op->polyInfo(op->state, polygon);
  if (!info || info->numPnts <= 0) return 0.0;
  const int count = info->numPnts;
  const LWPntID *points = info->points;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    const EDPointInfo *point = op->pointInfo(op->state, points[i]);
    if (point && point->vmapVec) sum += *point->vmapVec;
  }
  // Corners of 1, 0.5 and no value give 1.5 / 3 = 0.5.
  return static_cast<double>(sum / static_cast<float>(count));
}

namespace {
double weightOfPolygon(const void *context, const SourcePolygon &polygon) {
  const DensityMapWeights &chosen = *static_cast<const DensityMapWeights *>(context);
  return densityWeight(*chosen.list, polygon.polygonId, chosen.name);
}
}  // namespace

// The context is this very object, which must stay alive and in place while the weights are used.
DensityWeights DensityMapWeights::weights() const {
  return {this, chosen ? weightOfPolygon : nullptr};
}

DensityMapWeights densityMapWeights(const DensityMapList *list, int32_t densityMapIndex) {
  if (!list || densityMapIndex == 0) return {};
  return {list, list->hasMap(densityMapIndex), list->nameAt(densityMapIndex)};
}

DensityMapChoices createDensityMapList(const LWObjectFuncs &objects) {
  DensityMapChoices choices;
  choices.list = std::make_unique<DensityMapList>();
  const int n = objects.numVMaps(LWVMAP_WGHT);
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  // Two extra entries hold "none" and the closing null, so position k here matches nameAt(k).
  choices.names = std::make_unique<const char *[]>(count + 2);
  choices.names[0] = "none";
  choices.list->names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char *name = objects.vmapName(LWVMAP_WGHT, static_cast<int>(i));
    choices.list->names.push_back(name);
    choices.names[i + 1] = name;
  }
  choices.names[count + 1] = nullptr;
  return choices;
}
