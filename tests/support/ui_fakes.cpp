/*
 * Stands in for the panel, shelf, image and state I/O services by keeping copies of what it is
 * given. The callbacks in the service tables find their object through gCurrentFakes, so a UiFakes
 * must be alive while they run; the state I/O callbacks get their store through the data pointer
 * instead. Saving a preset runs the subscriber's save function into a FakeStateStore, and
 * applyPreset plays the same bytes back through its load function. Panels, clients and images draw
 * their ids from one counter.
 */
#include "support/ui_fakes.h"

#include <algorithm>
#include <cstring>

namespace {

UiFakes *gCurrentFakes = nullptr;

UiFakes &fakes() { return *gCurrentFakes; }

constexpr size_t kItemBytes = 4;
// Stops decodeHints on a token stream in which no end code turns up, so that it reports failure
// and does not run on.
constexpr size_t kHintTokenLimit = 10000;

// The number of tokens after the role code for roles of fixed length; -1 for
// roles that end with a 0-terminated id list after `fixedHead` tokens.
struct HintLayout {
  // Zero or more means exactly that many tokens, and listHead is then ignored; -1 selects the list
  // form.
  int fixedCount;
  int listHead;
};

// Gives the length of a role's entry, without which the next role in the flat token stream cannot
// be found. A role missing here makes decodeHints give up, so a newly used role needs a case.
bool layoutOf(LWXPanelHint role, HintLayout &layout) {
  switch (role) {
    case XPH_LABEL:
      layout = {3, 0};
      return true;
    case XPH_BUTNOTIFY:
      layout = {2, 0};
      return true;
    case XPH_DIVADD:
      layout = {2, 0};
      return true;
    case XPH_STRLIST:
      layout = {3, 0};
      return true;
    case XPH_GROUP:
      layout = {-1, 1};
      return true;
    case XPH_TABS:
      layout = {-1, 1};
      return true;
    case XPH_DESTROYNOTIFY:
      layout = {2, 0};
      return true;
    case XPH_ENABLEMSG_IF:
      layout = {-1, 4};
      return true;
    case XPH_MINMAXSTEP:
      layout = {4, 0};
      return true;
    case XPH_DRAWAREA:
      layout = {3, 0};
      return true;
    case XPH_DRAWFUNC:
      layout = {2, 0};
      return true;
    case XPH_HIDE:
      layout = {4, 0};
      return true;
    default:
      return false;
  }
}

}  // namespace

struct UiFakeCallbacks {
  // ---- Panel
  static LWXPanelID create(int panelType, LWXPanelControl *controls) {
    UiFakes &f = fakes();
    f.trace.push_back("panel.create");
    f.panelType = panelType;
    f.controls.clear();
    // The list ends at the first control whose cid is 0, and a null list counts as empty. Missing
    // strings become "(null)", so a test can tell them from empty ones.
    for (const LWXPanelControl *c = controls; c && c->cid != 0; ++c) {
      f.controls.push_back(
          {c->cid, c->label ? c->label : "(null)", c->ctrlclass ? c->ctrlclass : "(null)"});
    }
    // Refusal comes last, so the type and controls are recorded even when no panel is handed out.
    return f.refusePanels ? nullptr : f.makePanelId();
  }
  static void destroy(LWXPanelID) { fakes().trace.push_back("panel.destroy"); }
  static void describe(LWXPanelID, LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                       LWXPanelSetFunc *set) {
    UiFakes &f = fakes();
    f.trace.push_back("panel.describe");
    f.dataDescription.clear();
    for (const LWXPanelDataDesc *d = data; d && d->vid != 0; ++d) {
      f.dataDescription.push_back(
          {d->vid, d->name ? d->name : "(null)", d->datatype ? d->datatype : "(null)"});
    }
    // Kept so that a test can call the module's own get and set functions.
    f.dataGet = get;
    f.dataSet = set;
  }
  static void hint(LWXPanelID, uint32_t id, LWXPanelHint *hints) {
    UiFakes &f = fakes();
    f.trace.push_back("panel.hint");
    f.hintTarget = id;
    f.hints.clear();
    // hints keeps whatever was decoded before a failure, so check hintsMalformed before relying on
    // the list being complete.
    f.hintsMalformed = !decodeHints(hints, f.hints);
  }
  static bool decodeHints(const LWXPanelHint *tokens, std::vector<RecordedHint> &out) {
    size_t at = 0;
    while (at < kHintTokenLimit) {
      const LWXPanelHint role = tokens[at++];
      if (role == XPH_END) return true;
      HintLayout layout;
      // The length of an unknown role is not known either, so nothing after it could be read
      // reliably.
      if (!layoutOf(role, layout)) return false;
      RecordedHint hint{role, {}};
      if (layout.fixedCount >= 0) {
        for (int i = 0; i < layout.fixedCount; ++i) hint.values.push_back(tokens[at++]);
      } else {
        // The head is read by count, so a 0 in it does not end the list. For a role with listHead
        // 1, the tokens 0, 6, 7, 0 are all stored: one head token, two ids and the closing 0.
        for (int i = 0; i < layout.listHead; ++i) hint.values.push_back(tokens[at++]);
        while (at < kHintTokenLimit) {
          hint.values.push_back(tokens[at++]);
          if (hint.values.back() == 0) break;
        }
      }
      out.push_back(std::move(hint));
    }
    return false;
  }
  static void viewRefresh(LWXPanelID panel) {
    UiFakes &f = fakes();
    f.trace.push_back("panel.viewRefresh");
    ++f.viewRefreshes;
    f.lastRefreshed = panel;
  }
  static void drawLine(LWXPDrAreaID area, int palette, int x0, int y0, int x1, int y1) {
    fakes().drawnLines.push_back({area, palette, x0, y0, x1, y1});
  }

  // ---- Shelf
  static LWShelfCltID subscribe(const char *title, const char *subtitle, void *userData, int flags,
                                LWShelfLoadOkFunc *loadOk, LWShelfLoadFunc *load,
                                LWShelfSaveFunc *save) {
    UiFakes &f = fakes();
    f.trace.push_back("shelf.subscribe");
    f.subscriptions.push_back(
        {title ? title : "", subtitle ? subtitle : "", userData, flags, loadOk, load, save});
    // The counter starts at 1 and is shared with panels and images, so no id is null and no two
    // kinds share a number.
    const auto client = reinterpret_cast<LWShelfCltID>(f.nextId_++);
    f.windowOpen[client] = false;
    return client;
  }
  static void unsubscribe(LWShelfCltID client) {
    fakes().trace.push_back("shelf.unsubscribe");
    // Only notes the call: the subscription and its window state stay, so they can still be
    // examined afterwards.
    fakes().unsubscribed.push_back(client);
  }
  static void open(LWShelfCltID client) {
    fakes().trace.push_back("shelf.open");
    fakes().windowOpen[client] = true;
  }
  static int isOpen(LWShelfCltID client) {
    fakes().trace.push_back("shelf.isOpen");
    // A client not seen before is entered as closed by the lookup and answers 0.
    return fakes().windowOpen[client] ? 1 : 0;
  }
  static void close(LWShelfCltID client) {
    fakes().trace.push_back("shelf.close");
    fakes().windowOpen[client] = false;
  }
  static int addPreset(LWShelfCltID, LWPixmapID picture, const char **parms) {
    UiFakes &f = fakes();
    f.trace.push_back("shelf.addPreset");
    StoredPreset preset;
    // Copies the pixels, so the module may destroy its image once this returns. An unknown id
    // leaves the picture at 0 by 0.
    if (const FakeImage *image = f.image(picture)) preset.picture = *image;
    preset.hadParameters = parms != nullptr;
    // Uses the latest subscription and not the client passed in, so at least one must exist.
    const RecordedSubscription &client = f.subscriptions.back();
    const LWSaveState writer = preset.data.writer();
    // The writer holds the address of preset.data, so saving must be over before the preset is
    // moved into the list on the next line.
    client.save(client.userData, &writer, "preset", nullptr);
    f.presets.push_back(std::move(preset));
    return 1;
  }

  // ---- Images
  static LWPixmapID createImage(int width, int height, int pixelType) {
    UiFakes &f = fakes();
    f.trace.push_back("image.create");
    // A refused or empty image is traced but neither stored nor counted.
    if (f.refuseImages || width <= 0 || height <= 0) return nullptr;
    const auto id = reinterpret_cast<LWPixmapID>(f.nextId_++);
    FakeImage image{width, height, pixelType, {}};
    // Not black, so that a test sees the module clear it.
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0.5f);
    f.images[id] = std::move(image);
    ++f.imagesCreated;
    return id;
  }
  static void destroyImage(LWPixmapID id) {
    UiFakes &f = fakes();
    f.trace.push_back("image.destroy");
    // Counts only ids that were still live, so destroying an image twice shows two trace entries
    // but raises the counter by one.
    if (f.images.erase(id)) ++f.imagesDestroyed;
  }
  static float *pixelAt(LWPixmapID id, int x, int y) {
    UiFakes &f = fakes();
    const auto found = f.images.find(id);
    if (found == f.images.end() || x < 0 || y < 0 || x >= found->second.width ||
        y >= found->second.height) {
      ++f.pixelAccessesOutside;
      return nullptr;
    }
    // Points at the red value, with green and blue following. In an image 4 wide, pixel (1,2)
    // starts at (2 * 4 + 1) * 3 = 27.
    return &found->second.pixels[found->second.at(x, y)];
  }
  static void setPixel(LWPixmapID id, int x, int y, const void *pixel) {
    if (float *target = pixelAt(id, x, y)) std::memcpy(target, pixel, 3 * sizeof(float));
  }
  static void getPixel(LWPixmapID id, int x, int y, void *pixel) {
    // Outside the image, the caller's buffer is left as it was.
    if (const float *source = pixelAt(id, x, y)) std::memcpy(pixel, source, 3 * sizeof(float));
  }

  // ---- State I/O
  static void writeItems(FakeStateStore &store, const void *values, int count, const char *kind) {
    ++store.writeCalls;
    store.writes.push_back(std::string(kind) + " " + std::to_string(count));
    const auto *bytes = static_cast<const uint8_t *>(values);
    // A negative count must become 0 before the cast, which would otherwise turn it into a huge
    // number. The call has been logged by then all the same.
    for (size_t i = 0; i < static_cast<size_t>(std::max(count, 0)); ++i) {
      uint32_t word;
      std::memcpy(&word, bytes + i * kItemBytes, kItemBytes);
      // Shifting writes the low byte first on any machine: 1 becomes 01 00 00 00 and the float 1.0
      // becomes 00 00 80 3F.
      for (size_t b = 0; b < kItemBytes; ++b) store.bytes_.push_back(uint8_t(word >> (8 * b)));
    }
  }
  static int readItems(FakeStateStore &store, void *values, int count) {
    auto *bytes = static_cast<uint8_t *>(values);
    int done = 0;
    // Only whole items are read. With 10 bytes stored and 3 items asked for, it returns 2 and
    // stops at position 8; the rest of the caller's array is untouched.
    for (; done < count && store.readPosition_ + kItemBytes <= store.bytes_.size(); ++done) {
      uint32_t word = 0;
      for (size_t b = 0; b < kItemBytes; ++b) {
        word |= uint32_t(store.bytes_[store.readPosition_ + b]) << (8 * b);
      }
      std::memcpy(bytes + static_cast<size_t>(done) * kItemBytes, &word, kItemBytes);
      store.readPosition_ += kItemBytes;
    }
    return done;
  }
  static void writeI4(void *data, const int32_t *values, int count) {
    writeItems(*static_cast<FakeStateStore *>(data), values, count, "I4");
  }
  static void writeFP(void *data, const float *values, int count) {
    writeItems(*static_cast<FakeStateStore *>(data), values, count, "FP");
  }
  static int readI4(void *data, int32_t *values, int count) {
    return readItems(*static_cast<FakeStateStore *>(data), values, count);
  }
  static int readFP(void *data, float *values, int count) {
    return readItems(*static_cast<FakeStateStore *>(data), values, count);
  }
};

LWSaveState FakeStateStore::writer() {
  // Appends to what is already stored. The table points at this store, which must stay in place
  // while it is used.
  return {this, UiFakeCallbacks::writeI4, UiFakeCallbacks::writeFP};
}

LWLoadState FakeStateStore::reader() {
  // The position belongs to the store, so making a new reader also rewinds any earlier one.
  readPosition_ = 0;
  return {this, UiFakeCallbacks::readI4, UiFakeCallbacks::readFP};
}

void FakeStateStore::appendInt(int32_t value) {
  // Shares the path of writeI4, so it also raises writeCalls and adds to writes.
  UiFakeCallbacks::writeItems(*this, &value, 1, "I4");
}

void FakeStateStore::appendFloat(float value) {
  UiFakeCallbacks::writeItems(*this, &value, 1, "FP");
}

// Counts in items of 4 bytes, so item 2 covers bytes 8 to 11. There is no bounds check: item must
// be below size() / 4.
int32_t FakeStateStore::intAt(size_t item) const {
  uint32_t word = 0;
  for (size_t b = 0; b < kItemBytes; ++b)
    word |= uint32_t(bytes_[item * kItemBytes + b]) << (8 * b);
  int32_t value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

float FakeStateStore::floatAt(size_t item) const {
  // The same 32 bits read as a float, not a converted integer.
  const int32_t bits = intAt(item);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

UiFakes::UiFakes() {
  using C = UiFakeCallbacks;
  drawFuncs.drawLine = C::drawLine;
  // Holds a pointer to the member drawFuncs, which stays valid because a UiFakes cannot be copied.
  panelFuncs = {C::create, C::destroy, C::describe, C::hint, C::viewRefresh, &drawFuncs};
  shelfFuncs = {C::subscribe, C::unsubscribe, C::open, C::isOpen, C::close, C::addPreset};
  imageUtil = {C::createImage, C::destroyImage, C::setPixel, C::getPixel};
  gCurrentFakes = this;
}

UiFakes::~UiFakes() {
  if (gCurrentFakes == this) gCurrentFakes = nullptr;
}

UiFakes *UiFakes::current() { return gCurrentFakes; }

void UiFakes::install(RecordingHost &host) {
  // The host stores only the addresses of these members, so this object must outlive the host's
  // use of them.
  host.offerService(LWXPANEL_SERVICE, &panelFuncs);
  host.offerService(LWSHELFFUNCS_SERVICE, &shelfFuncs);
  host.offerService(LWIMAGEUTIL_SERVICE, &imageUtil);
}

LWXPanelID UiFakes::makePanelId() { return reinterpret_cast<LWXPanelID>(nextId_++); }

void UiFakes::applyPreset(size_t index) {
  const RecordedSubscription &client = subscriptions.back();
  // A refusal ends it here, before the index is looked at; otherwise at() throws for an index out
  // of range.
  if (!client.loadOk(client.userData)) return;
  // A new reader starts at the first byte, so one preset can be applied repeatedly.
  const LWLoadState reader = presets.at(index).data.reader();
  client.load(client.userData, &reader, "preset", nullptr);
}

const FakeImage *UiFakes::image(LWPixmapID id) const {
  const auto found = images.find(id);
  // The pointer leads into the map and holds until that image is destroyed; adding other images
  // does not move it.
  return found == images.end() ? nullptr : &found->second;
}
