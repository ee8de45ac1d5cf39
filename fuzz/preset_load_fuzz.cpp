// Arbitrary bytes as the data of a preset: the host's state reader hands
// them out four bytes an item, and whatever the load stores, a make pass, the
// viewport preview, the preset picture and the panel thumbnail must run to
// their end on a small scene and give the host nothing that single precision
// cannot hold.
//
// The work a preset may ask for is the preset's to ask (a million iterations
// take their time), so before building, counts that only cost time are
// brought down to a few; counts beyond the module's memory limit are kept,
// since the module must refuse them itself.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "distribution/placement.h"
#include "host/activation.h"
#include "host/module_state.h"
#include "host/panel_callbacks.h"
#include "support/recording_host.h"
#include "support/ui_fakes.h"
#include "ui/panel_preview.h"
#include "ui/preset_image.h"

namespace {

constexpr int32_t kMostBlades = 8;
constexpr int32_t kMostIterations = 16;
constexpr int32_t kMostSegments = 64;
constexpr int kPictureSize = 64;

void require(bool condition) {
  if (!condition) std::abort();
}

bool fitsInFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// A slanted quad, a level triangle and a wall, so that the slope limit and
// the headings all have something to choose between.
void addScene(RecordingHost &host) {
  const int a = host.addScenePoint(0, 0, 0), b = host.addScenePoint(0, 0.3, 1);
  const int c = host.addScenePoint(1, 0.3, 1), d = host.addScenePoint(1, 0, 0);
  host.addScenePolygon({a, b, c, d});
  const int e = host.addScenePoint(2, 0, 0), f = host.addScenePoint(2, 0, 1);
  const int g = host.addScenePoint(3, 0, 0);
  host.addScenePolygon({e, f, g});
  const int h = host.addScenePoint(4, 0, 0), i = host.addScenePoint(4, 1, 0);
  const int j = host.addScenePoint(4, 1, 1);
  host.addScenePolygon({h, i, j});
}

FakeStateStore storeOf(const uint8_t *data, size_t size) {
  FakeStateStore store;
  for (size_t at = 0; at + 4 <= size; at += 4) {
    int32_t word;
    std::memcpy(&word, data + at, 4);
    store.appendInt(word);
  }
  return store;
}

// The words after a preset's twenty items stand for the two settings a
// preset does not store, as a panel could have left them.
void setUnstoredSettings(GrassSettings &record, const FakeStateStore &store) {
  constexpr size_t kPresetItems = 20;
  if (store.size() >= 4 * (kPresetItems + 1)) record.previewGrassCount = store.intAt(kPresetItems);
  if (store.size() >= 4 * (kPresetItems + 2)) record.densityMapIndex = store.intAt(kPresetItems + 1);
}

bool fitsWithBlades(const GrassSettings &record, int32_t blades) {
  GrassSettings run = record;
  run.grassCount = blades;
  return placementFitsMemory(run);
}

// Counts of 0 or less, and counts too large for memory, stay as loaded; the
// others come down to a few.
void boundTheWork(GrassSettings &record) {
  if (record.iterations > kMostIterations) record.iterations = kMostIterations;
  if (record.segmentCount > kMostSegments && (fitsWithBlades(record, record.grassCount) ||
                                              fitsWithBlades(record, record.previewGrassCount))) {
    record.segmentCount = kMostSegments;
  }
  if (record.grassCount > kMostBlades && fitsWithBlades(record, record.grassCount)) {
    record.grassCount = kMostBlades;
  }
  if (record.previewGrassCount > kMostBlades && fitsWithBlades(record, record.previewGrassCount)) {
    record.previewGrassCount = kMostBlades;
  }
}

void checkOutputs(const RecordingHost &host) {
  for (const RecordedPoint &p : host.addedPoints) {
    require(fitsInFloat(p.position[0]) && fitsInFloat(p.position[1]) &&
            fitsInFloat(p.position[2]));
  }
  for (const RecordedMapValue &value : host.mapValues) {
    for (float v : value.values) require(std::isfinite(v));
  }
  for (const RecordedPolygon &polygon : host.addedPolygons) {
    for (int point : polygon.points) {
      require(point >= 0 && point < static_cast<int>(host.addedPoints.size()));
    }
  }
  for (const RecordedLine &line : host.lines) {
    for (int k = 0; k < 3; ++k) require(std::isfinite(line.from[k]) && std::isfinite(line.to[k]));
  }
}

void checkPicture(UiFakes &fakes) {
  const LWPixmapID picture = renderPresetImage(fakes.imageUtil, moduleState().toolRecord,
                                                moduleState().randomSource, kPictureSize, kPictureSize);
  if (!picture) return;
  const FakeImage *image = fakes.image(picture);
  require(image != nullptr);
  for (float v : image->pixels) require(v >= 0.0f && v <= 1.0f);
  fakes.imageUtil.destroy(picture);
}

void checkThumbnail(UiFakes &fakes) {
  drawPanelBladePreview(nullptr, 0x801b, nullptr, kPictureSize, kPictureSize);
  for (const RecordedDrawLine &line : fakes.drawnLines) {
    for (int v : {line.x0, line.y0, line.x1, line.y1}) require(v >= 0 && v <= kPictureSize);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  resetModuleState();
  RecordingHost host;
  UiFakes fakes;
  fakes.install(host);
  addScene(host);
  LWToolFuncs tool{};
  LWMeshEditTool local{nullptr, &tool, nullptr, nullptr, nullptr};
  require(activateGrassTool(LWMESHEDITTOOL_VERSION, RecordingHost::globalFunc(), &local,
                            nullptr) == AFUNC_OK);
  require(local.build(local.instance, host.editOp()) == nullptr);

  FakeStateStore store = storeOf(data, size);
  const RecordedSubscription &client = fakes.subscriptions.back();
  const LWLoadState reader = store.reader();
  client.load(client.userData, &reader, "fuzzed", nullptr);

  GrassSettings &record = moduleState().toolRecord;
  setUnstoredSettings(record, store);
  boundTheWork(record);
  record.makeRequested = 1;
  require(local.build(local.instance, host.editOp()) == nullptr);
  require(!moduleState().buildRunning);
  tool.draw(local.instance, host.wireAccess());
  checkOutputs(host);
  checkPicture(fakes);
  checkThumbnail(fakes);
  tool.done(local.instance);
  return 0;
}
