#include "support/distribution_scene.h"

#include "geometry/source_polygons.h"
#include "host/module_state.h"

int addScenePolygon(RecordingHost &host, const std::vector<Vector3D> &corners) {
  std::vector<int> points;
  for (const Vector3D &c : corners) points.push_back(host.addScenePoint(c.x, c.y, c.z));
  return host.addScenePolygon(points);
}

void captureScene(RecordingHost &host) {
  ModuleState &m = moduleState();
  MeshEditOp *op = host.editOp();
  m.sourcePolygonCount = op->polyCount(op->state, OPLYR_FG, EDCOUNT_SELECT);
  op->polyScan(op->state, countFacePolygon, op, OPLYR_FG);
  allocateSourcePolygons(m.sourcePolygonCount);
  m.captureIndex = 0;
  op->polyScan(op->state, captureFacePolygon, op, OPLYR_FG);
  m.totalSourceArea = sumSourceAreas();
  host.clearRecordings();
}

RandomSource randomSourceBeforeRaw(int raw) {
  // The state after one step must be raw << 16; step back through the
  // multiplier's inverse modulo 2^32 (Newton's iteration finds it).
  const uint32_t a = 214013u, c = 2531011u;
  uint32_t inverse = a;
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  const uint32_t next = static_cast<uint32_t>(raw) << 16;
  return RandomSource((next - c) * inverse);
}
