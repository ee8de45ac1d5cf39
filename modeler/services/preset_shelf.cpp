/*
 * Saves and loads a tool's presets through the callbacks it subscribed with. The table's plain
 * functions find the shelf through the current services and then look the client up by its id.
 * Saving lets the tool's save callback fill a memory buffer, then writes the picture and the data
 * file under a lock on the directory. Loading goes the other way: a whole file is read into such a
 * buffer, checked, and handed to the load callback of the latest client still subscribed.
 */
#include "services/preset_shelf.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "formats/atomic_file.h"
#include "formats/file_bytes.h"
#include "services/factory_presets.h"
#include "services/image_service.h"
#include "services/preset_reference.h"
#include "services/service_registry.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameLength = 64;
// Preset data are a few dozen items; anything much larger is some other file.
constexpr size_t kMaxPresetBytes = 4096;
constexpr const char *kDataExtension = kPresetExtension;
const char kPictureExtension[] = ".png";
// Hidden, and not a preset name, so it never lists.
const char kLockFile[] = ".shelf.lock";

// Held while a preset's pair of files is made, replaced or removed, so that
// of several processes saving one name only one finds it free, and the
// .preset and the .png of a name always come from the same save.
class ShelfLock {
 public:
  explicit ShelfLock(const std::string &directory) {
    descriptor_ = open((directory + "/" + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) return;
    while (flock(descriptor_, LOCK_EX) != 0) {
      // A signal can interrupt the wait, which is then resumed; any other failure leaves the
      // descriptor at -1, so held() says no.
      if (errno == EINTR) continue;
      close(descriptor_);
      descriptor_ = -1;
      return;
    }
  }
  ~ShelfLock() {
    // Closing the descriptor gives up the lock. The lock file stays, since removing it could leave
    // two processes holding locks on different files.
    if (descriptor_ >= 0) close(descriptor_);
  }
  ShelfLock(const ShelfLock &) = delete;
  ShelfLock &operator=(const ShelfLock &) = delete;

  bool held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// The shelf's state I/O: 4-byte big-endian items, in the order written.
struct StateBytes {
  std::vector<uint8_t> bytes;
  size_t cursor = 0;
};

void appendWord(StateBytes &state, uint32_t word) {
  // The highest byte goes first: 0x01020304 is stored as 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) state.bytes.push_back(uint8_t(word >> shift));
}

bool readWord(StateBytes &state, uint32_t &word) {
  // The cursor never passes the end, so the subtraction cannot wrap. One to three bytes left over
  // count as no item and stay unread.
  if (state.bytes.size() - state.cursor < 4) return false;
  const uint8_t *b = state.bytes.data() + state.cursor;
  // Each byte is widened before its shift, because a plain uint8_t would be promoted to a signed
  // int, which b[0] << 24 can overflow.
  word = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
  state.cursor += 4;
  return true;
}

void writeI4(void *data, const int32_t *values, int count) {
  for (int i = 0; values && i < count; ++i) {
    appendWord(*static_cast<StateBytes *>(data), static_cast<uint32_t>(values[i]));
  }
}

void writeFP(void *data, const float *values, int count) {
  for (int i = 0; values && i < count; ++i) {
    // The float's bit pattern is stored, not its rounded value, so it reads back exactly: 1.0f
    // becomes 3F 80 00 00.
    appendWord(*static_cast<StateBytes *>(data), std::bit_cast<uint32_t>(values[i]));
  }
}

int readI4(void *data, int32_t *values, int count) {
  int n = 0;
  uint32_t word = 0;
  while (values && n < count && readWord(*static_cast<StateBytes *>(data), word)) {
    values[n++] = static_cast<int32_t>(word);
  }
  // The count of items really read: asking for 3 when 2 are left gives 2, and the third value
  // keeps what it held before.
  return n;
}

int readFP(void *data, float *values, int count) {
  int n = 0;
  uint32_t word = 0;
  while (values && n < count && readWord(*static_cast<StateBytes *>(data), word)) {
    values[n++] = std::bit_cast<float>(word);
  }
  return n;
}

// The ranges are spelled out so that the locale has no say. With '/' left out, a name cannot
// become more than one path component.
bool nameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ' ';
}

// An empty HOME counts as unset; the password database is tried next, and the current folder is
// the last resort.
std::string homeDirectory() {
  if (const char *home = std::getenv("HOME"); home && *home) return home;
  if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

}  // namespace

bool validPresetName(const std::string &name, std::string &why) {
  // The empty test has to come first, as front() and back() further down need at least one
  // character.
  if (name.empty()) {
    why = "a preset name cannot be empty";
  } else if (name.size() > kMaxNameLength) {
    why = "a preset name has at most " + std::to_string(kMaxNameLength) + " characters";
  } else if (!std::all_of(name.begin(), name.end(), nameCharacter)) {
    why = "a preset name holds only letters, digits, spaces, '_', '-' and '.'";
  } else if (name.front() == '.' || name.front() == '-' || name.front() == ' ') {
    why = "a preset name starts with a letter, a digit or '_'";
  } else if (name.back() == ' ' || name.back() == '.') {
    why = "a preset name cannot end in a space or a dot";
  } else {
    return true;
  }
  why = "\"" + name + "\": " + why;
  return false;
}

std::string defaultShelfDirectory() {
  const char *dataHome = std::getenv("XDG_DATA_HOME");
  const std::string base = (dataHome && dataHome[0] == '/') ? std::string(dataHome)
                                                            : homeDirectory() + "/.local/share";
  return base + "/swardsmith/presets";
}

struct ShelfCallbacks {
  static PresetShelf *shelf() {
    HostServices *services = currentServices();
    return services ? &services->shelf : nullptr;
  }

  static LWShelfCltID subscribe(const char *title, const char *subtitle, void *userData, int flags,
                                LWShelfLoadOkFunc *loadOk, LWShelfLoadFunc *load,
                                LWShelfSaveFunc *save) {
    PresetShelf *s = shelf();
    if (!s) return nullptr;
    auto client = std::make_unique<PresetShelf::Client>();
    client->title = title ? title : "";
    client->subtitle = subtitle ? subtitle : "";
    client->userData = userData;
    client->flags = flags;
    client->loadOk = loadOk;
    client->load = load;
    client->save = save;
    s->clients_.push_back(std::move(client));
    // The id is the address of the Client itself, which stays put when clients_ grows because the
    // vector holds only pointers.
    return reinterpret_cast<LWShelfCltID>(s->clients_.back().get());
  }

  static void unsubscribe(LWShelfCltID id) {
    PresetShelf *s = shelf();
    if (PresetShelf::Client *c = s ? s->client(id) : nullptr) {
      // The record is marked, not erased, so its address cannot come back as the id of a later
      // client. activeClient passes over it.
      c->subscribed = false;
      c->open = false;
    }
  }

  static void setOpen(LWShelfCltID id, bool open) {
    PresetShelf *s = shelf();
    if (PresetShelf::Client *c = s ? s->client(id) : nullptr) c->open = open && c->subscribed;
  }
  static void open(LWShelfCltID id) { setOpen(id, true); }
  static void close(LWShelfCltID id) { setOpen(id, false); }
  static int isOpen(LWShelfCltID id) {
    PresetShelf *s = shelf();
    const PresetShelf::Client *c = s ? s->client(id) : nullptr;
    return c && c->open ? 1 : 0;
  }

  static int addPreset(LWShelfCltID id, LWPixmapID picture, const char **) {
    PresetShelf *s = shelf();
    PresetShelf::Client *c = s ? s->client(id) : nullptr;
    return c ? s->addPreset(*c, picture) : 0;
  }
};

PresetShelf::PresetShelf()
    : directory_(defaultShelfDirectory()), factoryDirectory_(factoryPresetDirectory()) {
  table_.subscribe = ShelfCallbacks::subscribe;
  table_.unsubscribe = ShelfCallbacks::unsubscribe;
  table_.open = ShelfCallbacks::open;
  table_.isOpen = ShelfCallbacks::isOpen;
  table_.close = ShelfCallbacks::close;
  table_.addPreset = ShelfCallbacks::addPreset;
}

PresetShelf::~PresetShelf() = default;

std::string PresetShelf::dataPath(const std::string &name) const {
  return directory_ + "/" + name + kDataExtension;
}

std::string PresetShelf::picturePath(const std::string &name) const {
  return directory_ + "/" + name + kPictureExtension;
}

void PresetShelf::setNextPresetName(std::string name, bool replaceExisting) {
  nextName_ = std::move(name);
  replaceExisting_ = replaceExisting;
}

PresetShelf::Client *PresetShelf::client(LWShelfCltID id) {
  // The id is only compared, never dereferenced, so a null or unknown one gives null.
  for (const auto &c : clients_) {
    if (reinterpret_cast<LWShelfCltID>(c.get()) == id) return c.get();
  }
  return nullptr;
}

const PresetShelf::Client *PresetShelf::activeClient() const {
  // Searching from the back makes the latest subscription win; when that client unsubscribes, the
  // one before it becomes active again.
  for (auto c = clients_.rbegin(); c != clients_.rend(); ++c) {
    if ((*c)->subscribed) return c->get();
  }
  return nullptr;
}

bool PresetShelf::clientWindowOpen() const {
  const Client *c = activeClient();
  return c && c->open;
}

// Takes the lowest free number: with preset-1 and preset-3 stored it gives preset-2. Call it with
// the shelf locked, or another process may take the name before it is used. Only the data file
// counts, so a picture left alone does not block a name.
std::string PresetShelf::freeName() const {
  for (int n = 1;; ++n) {
    const std::string name = "preset-" + std::to_string(n);
    std::error_code ignored;
    if (!fs::exists(dataPath(name), ignored)) return name;
  }
}

int PresetShelf::addPreset(Client &c, LWPixmapID picture) {
  lastAdded_.clear();
  lastError_.clear();
  const HostServices *services = currentServices();
  const Pixmap *pixmap = services ? services->images.pixmap(picture) : nullptr;
  if (capturePicture_) {
    // The request is used up even if no picture came, so the following add is stored as usual. A
    // capture that succeeds returns 1 but leaves lastAdded_ empty.
    capturePicture_ = false;
    if (!pixmap) {
      lastError_ = "the tool gave no picture";
      return 0;
    }
    captured_ = *pixmap;
    return 1;
  }
  if (!pixmap) {
    lastError_ = "the tool gave no picture for the preset";
    return 0;
  }
  if (!c.save) {
    lastError_ = "the tool cannot save presets";
    return 0;
  }
  // Checked before anything is created, so a bad name leaves the disk untouched. An empty name is
  // no error here; it asks for a free one.
  if (!nextName_.empty() && !validPresetName(nextName_, lastError_)) return 0;
  std::error_code code;
  if (fs::create_directories(directory_, code); code) {
    lastError_ = directory_ + ": cannot make the shelf directory: " + code.message();
    return 0;
  }
  const ShelfLock lock(directory_);
  if (!lock.held()) {
    lastError_ = directory_ + ": cannot lock the shelf: " + std::strerror(errno);
    return 0;
  }
  // The name is chosen and tested for existence only once the lock is held; done earlier, two
  // processes could settle on the same one.
  const std::string name = nextName_.empty() ? freeName() : nextName_;
  if (!replaceExisting_ && fs::exists(dataPath(name), code)) {
    lastError_ = "a preset \"" + name + "\" already exists in " + directory_;
    return 0;
  }

  // The tool writes into memory, and the preset's files are touched only after its callback has
  // returned. The writer points at this local buffer, so it is good for the length of the call
  // only.
  StateBytes state;
  LWSaveState writer{&state, writeI4, writeFP};
  c.save(c.userData, &writer, name.c_str(), nullptr);
  // The picture first: a preset that lists is one that shows.
  if (!writePixmapPng(picturePath(name), *pixmap, lastError_)) return 0;
  const bool written = writeFileAtomically(
      dataPath(name),
      [&](std::FILE *file, std::string &) {
        std::fwrite(state.bytes.data(), 1, state.bytes.size(), file);
        return true;
      },
      lastError_);
  if (!written) {
    // A preset without a picture, rather than one showing another save's.
    fs::remove(picturePath(name), code);
    return 0;
  }
  lastAdded_ = name;
  // A chosen name serves one successful save. After a failure it is kept, so a repeated add tries
  // the same name again.
  nextName_.clear();
  return 1;
}

bool PresetShelf::presetNames(std::vector<std::string> &names, std::string &error) const {
  names.clear();
  std::error_code code;
  if (!fs::exists(directory_, code)) return true;
  const size_t extension = std::strlen(kDataExtension);
  // A failing step ends the loop with code set, which the test after it tells apart from reaching
  // the end.
  for (fs::directory_iterator it(directory_, code), end; !code && it != end; it.increment(code)) {
    const std::string file = it->path().filename().string();
    // With <=, a file called just ".preset" is skipped too, as it would give an empty name.
    if (file.size() <= extension || file.compare(file.size() - extension, extension, kDataExtension)) {
      continue;
    }
    const std::string name = file.substr(0, file.size() - extension);
    std::string why;
    // A file put here by other means under a name the shelf would refuse is left out without an
    // error.
    if (validPresetName(name, why)) names.push_back(name);
  }
  if (code) {
    error = directory_ + ": cannot list the shelf: " + code.message();
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool PresetShelf::applyPreset(const std::string &nameOrFile, std::string &error) {
  const PresetReference reference = presetReference(nameOrFile);
  std::string path = reference.path;
  if (!reference.isFile) {
    if (!validPresetName(reference.name, error)) return false;
    std::error_code code;
    // A name that isFactoryPreset accepts is read from the factory path, not from the shelf
    // directory.
    path = isFactoryPreset(*this, reference.name) ? factoryDataPath(*this, reference.name)
                                                  : dataPath(reference.name);
    if (!fs::exists(path, code)) {
      error = "no preset \"" + reference.name + "\" on the shelf " + directory_;
      return false;
    }
  }
  const Client *c = activeClient();
  if (!c || !c->load) {
    error = "the tool has not subscribed to the preset shelf";
    return false;
  }
  StateBytes state;
  std::error_code code;
  const auto size = fs::file_size(path, code);
  // Tested before reading, so that a huge file is never pulled into memory. A failed size query is
  // not reported here but left to readFileBytes.
  if (!code && size > kMaxPresetBytes) {
    error = path + ": not a preset file (" + std::to_string(size) + " bytes)";
    return false;
  }
  if (!readFileBytes(path, state.bytes, error)) return false;
  // Each item takes 4 bytes: a file of 42 would be ten items and two stray bytes, and is refused.
  if (state.bytes.size() % 4 != 0) {
    error = path + ": not a preset file (its length is not a whole number of items)";
    return false;
  }
  // loadOk is optional, and without it the tool is taken as ready. It is asked last, when the data
  // have passed the checks above, so a refused file never reaches load.
  if (c->loadOk && !c->loadOk(c->userData)) {
    error = "the tool cannot load a preset now";
    return false;
  }
  LWLoadState reader{&state, readI4, readFP};
  // Only the last extension goes: looks/wild.v2.preset is passed to the tool as "wild.v2".
  const std::string presetName = fs::path(path).stem().string();
  c->load(c->userData, &reader, presetName.c_str(), nullptr);
  return true;
}

bool PresetShelf::deletePreset(const std::string &name, std::string &error) {
  if (!validPresetName(name, error)) return false;
  if (isFactoryPreset(*this, name)) {
    error = "\"" + name + "\" is a factory preset, which cannot be deleted";
    return false;
  }
  std::error_code code;
  // The lock file lives in this directory, so without the directory there is nothing to lock or
  // delete, and it is not created for a deletion.
  if (!fs::is_directory(directory_, code)) {
    error = "no preset \"" + name + "\" on the shelf " + directory_;
    return false;
  }
  const ShelfLock lock(directory_);
  // The data file goes first, so the preset stops listing before its picture disappears. remove
  // also returns false for a file that was not there, but then leaves code clear, which picks the
  // message.
  if (!fs::remove(dataPath(name), code)) {
    error = code ? dataPath(name) + ": " + code.message()
                 : "no preset \"" + name + "\" on the shelf " + directory_;
    return false;
  }
  // The outcome is ignored: a preset may have no picture, and with its data gone it is deleted
  // either way.
  fs::remove(picturePath(name), code);
  return true;
}
