// "LWShelfFuncs": the preset shelf, kept on disk. Each preset NAME is two
// files in the shelf directory: NAME.preset, the bytes the tool wrote through
// the shelf's state writer (integers and floats as 4-byte big-endian items,
// in the order written), and NAME.png, the picture the tool gave with it.
// Names are checked so that none can reach outside the shelf directory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "services/image_service.h"

class PresetShelf {
 public:
  PresetShelf();
  PresetShelf(const PresetShelf &) = delete;
  PresetShelf &operator=(const PresetShelf &) = delete;
  ~PresetShelf();

  const LWShelfFuncs *table() const { return &table_; }

  void setDirectory(std::string directory) { directory_ = std::move(directory); }
  const std::string &directory() const { return directory_; }
  // The read-only factory presets (services/factory_presets.h); "" for none.
  void setFactoryDirectory(std::string directory) { factoryDirectory_ = std::move(directory); }
  const std::string &factoryDirectory() const { return factoryDirectory_; }
  std::string dataPath(const std::string &name) const;
  std::string picturePath(const std::string &name) const;

  // The name the next added preset is stored under (checked when it is
  // used); without one it is the first free "preset-N". An existing preset
  // of that name is replaced only when allowed.
  void setNextPresetName(std::string name, bool replaceExisting);
  // What the last addPreset stored, or why it stored nothing.
  const std::string &lastAdded() const { return lastAdded_; }
  const std::string &lastError() const { return lastError_; }
  // The next added preset is not stored: only a copy of its picture is kept.
  void captureNextPicture() {
    capturePicture_ = true;
    captured_.reset();
  }
  const std::optional<Pixmap> &capturedPicture() const { return captured_; }

  // The presets in the directory, sorted by name; none when it does not exist.
  bool presetNames(std::vector<std::string> &names, std::string &error) const;
  // Applies a preset of the shelf or a preset file, told apart as
  // presetReference does, to the subscribed tool through its load callbacks.
  bool applyPreset(const std::string &nameOrFile, std::string &error);
  bool deletePreset(const std::string &name, std::string &error);

  bool hasClient() const { return activeClient() != nullptr; }
  // The shelf window of the subscribed tool: opened and closed by the tool.
  bool clientWindowOpen() const;

 private:
  friend struct ShelfCallbacks;
  struct Client {
    std::string title;
    std::string subtitle;
    void *userData = nullptr;
    int flags = 0;
    LWShelfLoadOkFunc *loadOk = nullptr;
    LWShelfLoadFunc *load = nullptr;
    LWShelfSaveFunc *save = nullptr;
    bool open = false;
    bool subscribed = true;
  };
  const Client *activeClient() const;
  Client *client(LWShelfCltID id);
  int addPreset(Client &client, LWPixmapID picture);
  std::string freeName() const;

  LWShelfFuncs table_{};
  std::string directory_;
  std::string factoryDirectory_;
  std::string nextName_;
  bool replaceExisting_ = false;
  std::string lastAdded_;
  std::string lastError_;
  bool capturePicture_ = false;
  std::optional<Pixmap> captured_;
  std::vector<std::unique_ptr<Client>> clients_;
};

// A name is 1 to 64 letters, digits, '_', '-', '.' and spaces, starting
// with a letter, digit or '_' and not ending in a space or a dot.
bool validPresetName(const std::string &name, std::string &why);

// $XDG_DATA_HOME/swardsmith/presets, or ~/.local/share/swardsmith/presets
// when XDG_DATA_HOME is unset or not an absolute path.
std::string defaultShelfDirectory();
