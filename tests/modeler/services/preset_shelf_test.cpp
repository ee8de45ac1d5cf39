/*
 * Tests the preset shelf by saving a client's settings and picture to disk and loading them back.
 * The fixture subscribes a client whose save and load callbacks move one integer and one float,
 * and gives each test a temporary directory of its own. A save first sets the name and then calls
 * addPreset from the shelf's function table, which leads to the client's save callback and a
 * picture file beside the data. Names that could lead outside the shelf, files that are no presets
 * and calls without a client must fail with the settings untouched.
 */
#include "services/preset_shelf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/service_registry.h"

namespace fs = std::filesystem;

namespace {

// A client that keeps an integer and a float, as a tool keeps its settings.
struct Settings {
  int32_t count = 0;
  float length = 0;
  // Counts calls of the load callback, so a test can tell a refused preset from one that was
  // loaded.
  int loads = 0;
  int32_t itemsRead = 0;
  std::string loadedName;
};

int allowLoad(void *) { return 1; }

void loadSettings(void *data, const LWLoadState *state, const char *name, void *) {
  auto &s = *static_cast<Settings *>(data);
  // The reads must come in the order in which saveSettings writes, because the file holds the bare
  // values without names or types. Each read returns the number of items it got, so a complete
  // preset adds up to 2.
  s.itemsRead = state->readI4(state->readData, &s.count, 1);
  s.itemsRead += state->readFP(state->readData, &s.length, 1);
  s.loadedName = name;
  ++s.loads;
}

void saveSettings(void *data, const LWSaveState *state, const char *, void *) {
  const auto &s = *static_cast<Settings *>(data);
  state->writeI4(state->writeData, &s.count, 1);
  state->writeFP(state->writeData, &s.length, 1);
}

std::vector<uint8_t> fileBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PresetShelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs at the same time out of each other's directory.
    directory = fs::temp_directory_path() /
                ("shelf-test-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(directory);
    makeServicesCurrent(&services);
    services.shelf.setDirectory((directory / "presets").string());
    const LWShelfFuncs &shelf = *services.shelf.table();
    client = shelf.subscribe("MasterHandler", "Test", &settings, 4, allowLoad, loadSettings,
                             saveSettings);
    // The picture is wider than it is high, so swapped dimensions would show in the saved file.
    picture = services.images.table()->create(4, 2, LWPT_RGBFP);
    const float green[3] = {0, 1, 0};
    services.images.table()->setPixel(picture, 3, 1, green);
  }
  void TearDown() override {
    // The services are withdrawn before the fixture's member is destroyed, so the current pointer
    // is not left aimed at a dead object.
    makeServicesCurrent(nullptr);
    fs::remove_all(directory);
  }

  bool add(const std::string &name, bool replace = false) {
    // The name and the replace flag are set just before the save, because addPreset itself has no
    // argument for them.
    services.shelf.setNextPresetName(name, replace);
    return services.shelf.table()->addPreset(client, picture, nullptr) == 1;
  }

  fs::path directory;
  HostServices services;
  Settings settings;
  LWShelfCltID client = nullptr;
  LWPixmapID picture = nullptr;
};

TEST(PresetName, KeepsEveryNameInsideTheShelf) {
  for (const char *good : {"meadow", "Tall grass 2", "a.b-c_d", "_x", "9"}) {
    std::string why;
    EXPECT_TRUE(validPresetName(good, why)) << good << ": " << why;
  }
  // The refused names include path separators, a leading dot, dash or space, a trailing dot or
  // space, bytes outside ASCII and control characters. A reason must come with each refusal.
  for (const char *bad : {"", ".", "..", "../evil", "a/b", "/etc/passwd", ".hidden", "-rf",
                          " lead", "trail ", "dot.", "a\\b", "caf\xc3\xa9", "line\nbreak",
                          "tab\there"}) {
    std::string why;
    EXPECT_FALSE(validPresetName(bad, why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  // The longest name allowed is 64 characters; one more is refused.
  EXPECT_TRUE(validPresetName(std::string(64, 'a'), why));
  EXPECT_FALSE(validPresetName(std::string(65, 'a'), why));
}

// Puts an environment variable back as it was.
class SavedVariable {
 public:
  explicit SavedVariable(const char *name) : name_(name) {
    const char *value = std::getenv(name);
    // Remembers whether the variable existed at all, since unset and set to empty are different
    // states to put back.
    had_ = value != nullptr;
    // Copies the text, because the pointer from getenv may no longer be valid once the variable is
    // set again.
    if (had_) value_ = value;
  }
  ~SavedVariable() {
    if (had_) {
      setenv(name_, value_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char *name_;
  bool had_ = false;
  std::string value_;
};

TEST(PresetShelfDirectory, FollowsXdgDataHome) {
  SavedVariable dataHome("XDG_DATA_HOME");
  SavedVariable home("HOME");
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(defaultShelfDirectory(), "/data/home/swardsmith/presets");
  // A relative path in XDG_DATA_HOME does not count, so the directory falls back to .local/share
  // under HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/artist", 1);
  EXPECT_EQ(defaultShelfDirectory(), "/home/artist/.local/share/swardsmith/presets");
}

TEST_F(PresetShelfTest, StoresBigEndianItemsAndAPictureAndLoadsThemBack) {
  settings.count = 258;
  settings.length = 0.1f;
  ASSERT_TRUE(add("meadow")) << services.shelf.lastError();
  EXPECT_EQ(services.shelf.lastAdded(), "meadow");
  const auto bytes = fileBytes(directory / "presets" / "meadow.preset");
  // 258 and the bits of 0.1f (0x3dcccccd), most significant byte first.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 1, 2, 0x3d, 0xcc, 0xcc, 0xcd}));
  const auto png = fileBytes(directory / "presets" / "meadow.png");
  // Makes sure the header is there before its bytes are read. PNG stores width and height as
  // big-endian 32-bit numbers at offsets 16 and 20, so small sizes show in bytes 19 and 23.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[19], 4);  // width
  EXPECT_EQ(png[23], 2);  // height

  // Wipes the settings, so the values checked below can only come from the file; this also sets
  // the load count back to 0.
  settings = {};
  std::string error;
  ASSERT_TRUE(services.shelf.applyPreset("meadow", error)) << error;
  EXPECT_EQ(settings.loads, 1);
  EXPECT_EQ(settings.count, 258);
  EXPECT_EQ(settings.length, 0.1f);
  EXPECT_EQ(settings.loadedName, "meadow");
  // The same preset as a file from anywhere.
  fs::copy_file(directory / "presets" / "meadow.preset", directory / "copy.preset");
  settings = {};
  ASSERT_TRUE(services.shelf.applyPreset((directory / "copy.preset").string(), error)) << error;
  EXPECT_EQ(settings.count, 258);
}

TEST_F(PresetShelfTest, NamesListsReplacesAndDeletes) {
  ASSERT_TRUE(add("b"));
  ASSERT_TRUE(add("a"));
  services.shelf.setNextPresetName("", false);
  ASSERT_TRUE(services.shelf.table()->addPreset(client, picture, nullptr));
  EXPECT_EQ(services.shelf.lastAdded(), "preset-1");
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(services.shelf.presetNames(names, error));
  // The names come back sorted, although "b" was saved before "a".
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "preset-1"}));

  settings.count = 9;
  EXPECT_FALSE(add("a"));
  EXPECT_NE(services.shelf.lastError().find("already exists"), std::string::npos);
  ASSERT_TRUE(add("a", true));
  ASSERT_TRUE(services.shelf.applyPreset("a", error));
  EXPECT_EQ(settings.count, 9);

  ASSERT_TRUE(services.shelf.deletePreset("a", error)) << error;
  EXPECT_FALSE(fs::exists(directory / "presets" / "a.png"));
  EXPECT_FALSE(services.shelf.deletePreset("a", error));
  EXPECT_NE(error.find("no preset \"a\""), std::string::npos);
  EXPECT_FALSE(services.shelf.applyPreset("a", error));
  // This path leads back to the existing preset "b", yet it is refused because it is no plain
  // name; the file must still be there.
  EXPECT_FALSE(services.shelf.deletePreset("../presets/b", error));
  EXPECT_TRUE(fs::exists(directory / "presets" / "b.preset"));
}

TEST_F(PresetShelfTest, RefusesWhatIsNoPreset) {
  std::string error;
  EXPECT_FALSE(add("../escape"));
  // The shelf is the presets folder inside this directory, so a name starting with "../" would
  // have put its file here.
  EXPECT_FALSE(fs::exists(directory / "escape.preset"));
  EXPECT_EQ(services.shelf.table()->addPreset(client, nullptr, nullptr), 0);

  // No preset has been saved in this test, so the directory must be made before files can be
  // written into it.
  fs::create_directories(directory);
  // Five bytes are one 4-byte item and a stray byte. The temporary stream closes at the end of the
  // statement, so the file is complete before it is loaded.
  std::ofstream(directory / "odd.preset", std::ios::binary) << "abcde";
  EXPECT_FALSE(services.shelf.applyPreset((directory / "odd.preset").string(), error));
  // 5000 is a multiple of 4, so this file is not refused for a stray byte as the one before could
  // be.
  std::ofstream(directory / "big.preset", std::ios::binary) << std::string(5000, 'x');
  EXPECT_FALSE(services.shelf.applyPreset((directory / "big.preset").string(), error));
  EXPECT_NE(error.find("not a preset file"), std::string::npos);
  EXPECT_EQ(settings.loads, 0);

  // Data that end early: the reads report what they transferred.
  std::ofstream(directory / "short.preset", std::ios::binary) << std::string(4, '\0');
  ASSERT_TRUE(services.shelf.applyPreset((directory / "short.preset").string(), error)) << error;
  // The four bytes satisfy the integer read and leave nothing for the float, giving 1 + 0. Loading
  // still succeeds, so noticing a short preset is left to the client.
  EXPECT_EQ(settings.itemsRead, 1);
}

TEST_F(PresetShelfTest, WindowStateAndSubscriptionFollowTheClient) {
  const LWShelfFuncs &shelf = *services.shelf.table();
  EXPECT_EQ(shelf.isOpen(client), 0);
  shelf.open(client);
  EXPECT_EQ(shelf.isOpen(client), 1);
  EXPECT_TRUE(services.shelf.clientWindowOpen());
  shelf.close(client);
  EXPECT_EQ(shelf.isOpen(client), 0);
  // Once the client is gone there is no callback to hand data to, so applying a preset fails
  // whatever its name.
  shelf.unsubscribe(client);
  EXPECT_FALSE(services.shelf.hasClient());
  std::string error;
  EXPECT_FALSE(services.shelf.applyPreset("anything", error));
}

}  // namespace
