// Fake panel, preset shelf, image and state I/O services for the tests of the
// tool's panel, presets and pictures. Each records what the module asked of
// it, in call order, and copies what the module handed over (control lists,
// hints, pictures, preset data), so a test can read it after the call.
//
// One UiFakes is current at a time, like RecordingHost (the service tables
// carry no context); install() offers its tables to a recording host.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "support/recording_host.h"

struct RecordedControl {
  uint32_t cid;
  std::string label;
  std::string ctrlclass;
};

struct RecordedDataDesc {
  uint32_t vid;
  std::string name;
  std::string datatype;
};

// One hint: its role code and the tokens that follow it, a list's closing 0
// included.
struct RecordedHint {
  LWXPanelHint role;
  std::vector<LWXPanelHint> values;
};

struct RecordedDrawLine {
  LWXPDrAreaID area;
  int palette;
  int x0, y0, x1, y1;
};

// Preset data as the host's state I/O keeps them: 4 bytes per item in the
// order written, little end first, with no record of the item kinds.
class FakeStateStore {
 public:
  LWSaveState writer();
  LWLoadState reader();  // reads from the start (a new reader rewinds the store)
  void appendInt(int32_t value);
  void appendFloat(float value);
  void truncateTo(size_t bytes) { bytes_.resize(bytes); }
  size_t size() const { return bytes_.size(); }
  int32_t intAt(size_t item) const;
  float floatAt(size_t item) const;
  int writeCalls = 0;               // calls of writeI4 and writeFP
  std::vector<std::string> writes;  // "I4" or "FP" per call, with its count

 private:
  friend struct UiFakeCallbacks;
  std::vector<uint8_t> bytes_;
  size_t readPosition_ = 0;
};

struct FakeImage {
  int width = 0;
  int height = 0;
  int pixelType = 0;
  std::vector<float> pixels;  // width * height * 3

  float green(int x, int y) const { return pixels[at(x, y) + 1]; }
  float red(int x, int y) const { return pixels[at(x, y)]; }
  float blue(int x, int y) const { return pixels[at(x, y) + 2]; }
  // The first of the three floats of pixel (x, y).
  size_t at(int x, int y) const {
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  }
};

struct RecordedSubscription {
  std::string title;
  std::string subtitle;
  void *userData;
  int flags;
  LWShelfLoadOkFunc *loadOk;
  LWShelfLoadFunc *load;
  LWShelfSaveFunc *save;
};

struct StoredPreset {
  FakeImage picture;  // the shelf's own copy
  bool hadParameters = false;
  FakeStateStore data;
};

class UiFakes {
 public:
  UiFakes();
  ~UiFakes();
  UiFakes(const UiFakes &) = delete;
  UiFakes &operator=(const UiFakes &) = delete;

  static UiFakes *current();
  // Offers "LWXPanel", "LWShelfFuncs" and "Image Utility" to the host.
  void install(RecordingHost &host);

  LWXPanelFuncs panelFuncs{};
  LWXPDrawFuncs drawFuncs{};
  LWShelfFuncs shelfFuncs{};
  LWImageUtil imageUtil{};

  std::vector<std::string> trace;  // one entry per service call, e.g. "panel.create"

  // ---- Panel.
  bool refusePanels = false;
  int panelType = -1;
  std::vector<RecordedControl> controls;
  std::vector<RecordedDataDesc> dataDescription;
  uint32_t hintTarget = 0xFFFFFFFFu;
  std::vector<RecordedHint> hints;
  bool hintsMalformed = false;  // a role the encoding does not know, or no end
  LWXPanelGetFunc *dataGet = nullptr;
  LWXPanelSetFunc *dataSet = nullptr;
  int viewRefreshes = 0;
  LWXPanelID lastRefreshed = nullptr;
  std::vector<RecordedDrawLine> drawnLines;
  LWXPanelID makePanelId();

  // ---- Shelf.
  std::vector<RecordedSubscription> subscriptions;
  std::vector<LWShelfCltID> unsubscribed;
  std::map<LWShelfCltID, bool> windowOpen;
  std::vector<StoredPreset> presets;
  // Applies a stored preset as the host does: asks loadOk, then loads.
  void applyPreset(size_t index);

  // ---- Images.
  bool refuseImages = false;
  std::map<LWPixmapID, FakeImage> images;  // live images
  int imagesCreated = 0;
  int imagesDestroyed = 0;
  int pixelAccessesOutside = 0;  // reads and writes the fake had to ignore
  const FakeImage *image(LWPixmapID id) const;

 private:
  friend struct UiFakeCallbacks;
  uintptr_t nextId_ = 1;
};
