/*
 * Builds polygons in a recording host, captures them into a store, runs a placement function over
 * that store and compares the resulting blade lists. A test adds its polygons first, then
 * captures, then places, since the store holds only what the host had at capture time.
 */
#include "support/distribution_scene.h"

#include <cstring>
#include <utility>

#include "host/scoped_monitor.h"

int addScenePolygon(RecordingHost &host, const std::vector<Vector3D> &corners) {
  std::vector<int> points;
  for (const Vector3D &c : corners) points.push_back(host.addScenePoint(c.x, c.y, c.z));
  return host.addScenePolygon(points);
}

CaptureStore captureScene(RecordingHost &host) {
  CaptureStore store;
  MeshEditOp *op = host.editOp();
  store.count = op->polyCount(op->state, OPLYR_FG, EDCOUNT_SELECT);
  op->polyScan(op->state, countFacePolygon, &store, OPLYR_FG);
  // The arrays are sized only after the first scan, which is handed the store too. The second scan
  // then captures into them, and the areas are summed last.
  allocateSourcePolygons(store, store.count);
  CaptureScan scan{op, &store, 0};
  op->polyScan(op->state, captureFacePolygon, &scan, OPLYR_FG);
  store.totalArea = sumSourceAreas(store);
  host.clearRecordings();
  return store;
}

double placeInto(PlaceFunction place, const CaptureStore &store, const LWMonitorFuncs *monitor,
                 const GrassSettings &settings, RandomSource &random, const DensityMapList *maps,
                 BladeList &list) {
  list.release();
  // The monitor progress and the weights are locals that outlive the call to place, which receives
  // them by handle and pointer.
  MonitorProgress progress = placementMonitor(monitor);
  const DensityMapWeights chosen = densityMapWeights(maps, settings.densityMapIndex);
  const DensityWeights weights = chosen.weights();
  Placement placement = place(store, settings, random, &weights, progress.progress());
  // Only the blades are moved out, so the mean area can still be read afterwards.
  list = std::move(placement.blades);
  return placement.meanPolygonArea;
}

RandomSource randomSourceBeforeRaw(int raw) {
  // The state after one step must be raw << 16; step back through the
  // multiplier's inverse modulo 2^32 (Newton's iteration finds it).
  const uint32_t a = 214013u, c = 2531011u;
  // The multiplier is 5 modulo 8 and 5 * 5 = 25 is 1 modulo 8, so it is its own inverse in the low
  // 3 bits. A round doubles the correct bits, to 6, 12, 24 and 48, so five rounds more than cover
  // 32.
  uint32_t inverse = a;
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  const uint32_t next = static_cast<uint32_t>(raw) << 16;
  // Unsigned wrap-around is relied on here: for raw 0 the subtraction goes below zero.
  return RandomSource((next - c) * inverse);
}

std::vector<const BladeSpot *> listNodes(const BladeSpot *head) {
  std::vector<const BladeSpot *> nodes;
  for (const BladeSpot *node = head; node; node = node->next) nodes.push_back(node);
  return nodes;
}

namespace {

// Stricter than ==, since 0.0 and -0.0 differ, while a NaN equals one with the same bits. T must
// have no padding bytes, as they would be compared too.
template <typename T>
bool sameBits(const T &a, const T &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string spotDifference(const BladeSpot &a, const BladeSpot &b, int entries) {
  if (!sameBits(a.position, b.position)) return "position";
  if (!sameBits(a.heading, b.heading)) return "heading";
  if (!sameBits(a.tilt, b.tilt)) return "tilt";
  if (!sameBits(a.spin, b.spin)) return "spin";
  if (!sameBits(a.polygonArea, b.polygonArea)) return "polygonArea";
  if (!sameBits(a.turnCarry, b.turnCarry)) return "turnCarry";
  // Compares presence only, so two null arrays match. The loops below can then test a's pointer
  // alone before reading both.
  if (!a.segments != !b.segments || !a.turns != !b.turns) return "arrays";
  for (int i = 0; a.segments && i < entries; ++i) {
    if (!sameBits(a.segments[static_cast<size_t>(i)], b.segments[static_cast<size_t>(i)]))
      return "segments[" + std::to_string(i) + "]";
  }
  for (int i = 0; a.turns && i < entries; ++i) {
    if (!sameBits(a.turns[static_cast<size_t>(i)], b.turns[static_cast<size_t>(i)]))
      return "turns[" + std::to_string(i) + "]";
  }
  return "";
}

}  // namespace

std::string listDifference(const BladeSpot *a, const BladeSpot *b, int entries) {
  for (int index = 0; a || b; ++index, a = a->next, b = b->next) {
    // Returning here also guards the loop's step, which reads next from both nodes. Lists of 2 and
    // 3 otherwise equal nodes differ at node 2.
    if (!a || !b) return "lengths differ at node " + std::to_string(index);
    const std::string difference = spotDifference(*a, *b, entries);
    if (!difference.empty()) return difference + " of node " + std::to_string(index);
  }
  return "";
}
