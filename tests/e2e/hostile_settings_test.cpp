// Presets from anywhere: a preset file on the shelf holding values no panel
// allows, run through grow, preview and thumbnail. The command must end, say
// what it left out, and write only files that read back with finite
// coordinates and texture values; what it cannot do at all it refuses with
// exit status 1 and no output file.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "support/preset_items.h"
#include "swardsmith_runner.h"

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
// Stands in for the blade count whenever a case sets no grassCount. It has to equal the count the
// program uses by default, because GrowWritesOnlySoundBladesAndCountsTheRest expects made and
// left-out blades to add up to it.
constexpr int32_t kDefaultGrassCount = 100;

using namespace preset;

void writePreset(const std::string &path, const std::vector<ItemSetting> &changes) {
  writeText(path, fileBytes(itemsWith(changes)));
}

// How the grow run must end.
enum class Grow {
  allBlades,   // exit 0, every blade made
  noBlades,    // exit 0, every blade left out and said so
  someBlades,  // exit 0, some made and the rest left out and said so
  refused,     // exit 1 with the module's message, no output file
};

// The grow result and the thumbnail flag are separate because one does not follow from the other:
// BillionsOfBlades is refused by grow yet still has a thumbnail, while BillionsOfSegments gets
// neither.
struct HostileCase {
  const char *name;
  std::vector<ItemSetting> items;
  Grow grow;
  bool thumbnail;  // whether a picture can be drawn
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const HostileCase &c, std::ostream *out) { *out << c.name; }

// The bound matters as well as finiteness: a double such as 1e39 is finite but has no finite float
// to be stored as. FLT_MAX itself passes, NaN and the infinities do not.
bool fitsInFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// An ASSERT here leaves only this helper, not the test that called it, so the caller goes on to
// its own checks after a failure. Map values are floats already and need only the finiteness test.
void expectSoundScene(const Scene &scene) {
  for (const Layer &layer : scene.layers) {
    for (const Position &p : layer.points) {
      ASSERT_TRUE(fitsInFloat(p[0]) && fitsInFloat(p[1]) && fitsInFloat(p[2]));
    }
    for (const VertexMap &map : layer.vertexMaps) {
      for (float v : map.entryValues) ASSERT_TRUE(std::isfinite(v)) << map.name;
    }
    for (const DiscontinuousMap &map : layer.discontinuousMaps) {
      for (float v : map.entryValues) ASSERT_TRUE(std::isfinite(v)) << map.name;
    }
  }
}

size_t pointsIn(const Scene &scene) {
  size_t points = 0;
  for (const Layer &layer : scene.layers) points += layer.points.size();
  return points;
}

bool isPng(const std::string &path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The size test comes first so that memcmp never reads past a short file. It is a strict
  // comparison: a file holding the 8 signature bytes and nothing more does not count as a picture.
  return bytes.size() > sizeof signature && std::memcmp(bytes.data(), signature, 8) == 0;
}

// "grew N blades (P points, ...)" and "M blades were left out", 0 when absent.
struct GrowSummary {
  // Stays -1 when the text has no "grew" line, which keeps a missing summary apart from a real
  // "grew 0 blades".
  int made = -1;
  long points = -1;
  int leftOut = 0;
};

// Both patterns take singular and plural. "grew 3 blades (78 points" gives made 3 and points 78,
// and with no "left out" sentence leftOut stays 0, meaning every blade was made.
GrowSummary summaryOf(const std::string &text) {
  GrowSummary summary;
  std::smatch match;
  if (std::regex_search(text, match, std::regex(R"(grew (\d+) blades? \((\d+) points?)"))) {
    summary.made = std::stoi(match[1]);
    summary.points = std::stol(match[2]);
  }
  if (std::regex_search(text, match, std::regex(R"((\d+) blades? (was|were) left out)"))) {
    summary.leftOut = std::stoi(match[1]);
  }
  return summary;
}

}  // namespace

class HostilePresetRun : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    // The shelf directory has to exist before the preset can be written into it. GoogleTest builds
    // a new fixture for each test and case, so each one starts with its own directory and a shelf
    // holding just this preset.
    std::filesystem::create_directories(dir.path("shelf"));
    writePreset(dir.path("shelf/hostile.preset"), GetParam().items);
  }

  // The preset is asked for by name, and "hostile" must match the hostile.preset file that SetUp
  // puts on the shelf. Both the output and the shelf lie in the scratch directory.
  CommandResult run(const std::string &command, const std::string &output,
                    const std::vector<std::string> &extra = {}) {
    std::vector<std::string> arguments = {command, "-o", dir.path(output), "--shelf",
                                          dir.path("shelf"), "--preset", "hostile"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return runSwardsmith(dir, arguments);
  }

  // Returns the count as the preset has it, which may be negative; the caller clamps it. The value
  // must be held as int32_t, since std::get throws for any other alternative.
  int32_t askedBlades() const {
    for (const ItemSetting &item : GetParam().items) {
      if (item.item == grassCount) return std::get<int32_t>(item.value);
    }
    return kDefaultGrassCount;
  }

  ScratchDirectory dir;
};

TEST_P(HostilePresetRun, GrowWritesOnlySoundBladesAndCountsTheRest) {
  const HostileCase &c = GetParam();
  for (const char *output : {"grass.lwo", "grass.obj"}) {
    SCOPED_TRACE(output);
    // With --grass-only the file holds no ground, so its points can be compared with the number of
    // blade points in the summary.
    const CommandResult result = run("grow", output, {"--grass-only"});
    const std::string said = result.out + result.err;
    if (c.grow == Grow::refused) {
      EXPECT_EQ(result.status, 1) << said;
      EXPECT_NE(said.find("Too many grasses or segments for one build."), std::string::npos)
          << said;
      EXPECT_FALSE(std::filesystem::exists(dir.path(output)));
      continue;
    }
    ASSERT_EQ(result.status, 0) << said;
    const GrowSummary summary = summaryOf(said);
    ASSERT_GE(summary.made, 0) << said;
    // A negative request counts as none: NoBladesAsked asks for -7, which becomes 0, so made 0
    // plus left out 0 still adds up.
    const int32_t asked = askedBlades() > 0 ? askedBlades() : 0;
    // No blade may vanish silently. OneSegmentOfNoLength, for one, must report 0 made and 100 left
    // out of the default 100.
    EXPECT_EQ(summary.made + summary.leftOut, asked) << said;
    switch (c.grow) {
      case Grow::allBlades:
        EXPECT_EQ(summary.made, asked) << said;
        break;
      case Grow::noBlades:
        EXPECT_EQ(summary.made, 0) << said;
        break;
      case Grow::someBlades:
        EXPECT_GT(summary.made, 0) << said;
        EXPECT_GT(summary.leftOut, 0) << said;
        break;
      // Refused cases have already moved on to the next output above; the label keeps the switch
      // complete over the enum.
      case Grow::refused:
        break;
    }
    const Scene scene = readScene(dir.path(output));
    expectSoundScene(scene);
    EXPECT_EQ(long(pointsIn(scene)), summary.points);
  }
}

TEST_P(HostilePresetRun, PreviewAndThumbnailDrawWhatTheyCan) {
  const CommandResult preview = run("preview", "preview.png");
  // The preview must succeed for every case, even the two that grow refuses; only the thumbnail
  // depends on the case's flag.
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_TRUE(isPng(dir.path("preview.png")));

  const CommandResult thumbnail = run("thumbnail", "thumbnail.png");
  if (GetParam().thumbnail) {
    EXPECT_EQ(thumbnail.status, 0) << thumbnail.err;
    EXPECT_TRUE(isPng(dir.path("thumbnail.png")));
  } else {
    EXPECT_EQ(thumbnail.status, 1) << thumbnail.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("thumbnail.png")));
  }
}

// Each entry lists only the items it changes. The name becomes part of the test's name, so it must
// be unique and made of letters and digits. The million-iteration case asks for only 5 blades,
// which bounds the work it causes.
const HostileCase kHostilePresets[] = {
    {"NoBladesAsked", {{grassCount, -7}}, Grow::noBlades, true},
    {"SegmentsBelowTwo", {{segmentCount, kIntMin}}, Grow::allBlades, true},
    {"OneSegmentOfNoLength", {{segmentCount, 1}, {bladeLength, 0.0f}}, Grow::noBlades, true},
    {"LongestBlades", {{bladeLength, FLT_MAX}}, Grow::allBlades, true},
    {"WidestBlades", {{bladeWidth, FLT_MAX}}, Grow::someBlades, true},
    {"CurlingBeyondAnyAngle", {{curling, FLT_MAX}}, Grow::noBlades, true},
    {"NegativeShape", {{bladeShape, -0.5f}}, Grow::noBlades, true},
    {"ShapeTypeAndClosedOutOfRange", {{shapeType, 99}, {closed, 7}}, Grow::allBlades, true},
    {"NonFiniteFloatsKeepTheirDefaults",
     {{bladeLength, std::numeric_limits<float>::quiet_NaN()},
      {bladeWidth, std::numeric_limits<float>::infinity()}},
     Grow::allBlades, true},
    {"AMillionIterationsOfAFewBlades",
     {{grassCount, 5}, {iterations, 1000000}, {distributionPower, FLT_MAX}}, Grow::allBlades,
     true},
    {"BillionsOfBlades", {{grassCount, kIntMax}}, Grow::refused, true},
    {"BillionsOfSegments", {{segmentCount, kIntMax}}, Grow::refused, false},
};

INSTANTIATE_TEST_SUITE_P(OnTheShelf, HostilePresetRun, ::testing::ValuesIn(kHostilePresets),
                         [](const auto &info) { return std::string(info.param.name); });
