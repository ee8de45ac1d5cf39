// Builds that do not fit in a capped address space end as an error that
// says how far they got, and write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "swardsmith_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kGigabyte = uint64_t{1} << 30;

// A 141 x 141 grid of points, 20,000 quads: a template far larger than a blade.
void writeLargeTemplate(const std::string &path) {
  Scene scene;
  Layer &layer = scene.layers.emplace_back();
  layer.number = 1;
  constexpr uint32_t n = 141;
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) layer.addPoint({i * 0.001, j * 0.01, 0.0});
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    for (uint32_t j = 0; j + 1 < n; ++j) {
      const uint32_t a = i * n + j;
      const uint32_t corners[] = {a, a + 1, a + n + 1, a + n};
      layer.addPolygon(LWPOLTYPE_FACE, corners, 4, kNoTag);
    }
  }
  writeScene(path, scene);
}

struct MemoryCase {
  const char *name;
  std::vector<std::string> arguments;
  uint64_t memoryLimit;
  unsigned long requested;
};

TEST(OutOfMemory, AShortBuildIsAnErrorAndTheOutputStaysAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the cap leaves";
#endif
  const std::vector<MemoryCase> cases = {
      {"a million blades on the demo scene",
       {"grow", "-o", "out.lwo", "--grass-count", "1000000"},
       2 * kGigabyte,
       1000000},
      {"a template of 20,000 points",
       {"grow", "-o", "out.lwo", "--grass-count", "1000", "--background", "template.obj"},
       3 * kGigabyte,
       1000},
  };
  ScratchDirectory dir;
  writeLargeTemplate(dir.path("template.obj"));
  const std::regex report(
      "not enough memory for ([0-9]+) blades; ([0-9]+) (was|were) made; nothing written");
  for (const MemoryCase &c : cases) {
    SCOPED_TRACE(c.name);
    writeText(dir.path("out.lwo"), "the old output");
    const CommandResult result = runSwardsmith(dir, c.arguments, c.memoryLimit);
    EXPECT_EQ(result.status, 1) << result.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.err, match, report)) << result.err;
    EXPECT_EQ(std::stoul(match[1]), c.requested);
    // The room for the rest is asked for as soon as the first blade shows
    // what a blade adds, so the build stops there rather than part way.
    EXPECT_LE(std::stoul(match[2]), 2u);
    EXPECT_EQ(readText(dir.path("out.lwo")), "the old output");
    EXPECT_EQ(result.err.find("wrote"), std::string::npos) << result.err;
  }
  for (const auto &entry : fs::directory_iterator(dir.root())) {
    EXPECT_NE(entry.path().filename().string().rfind(".swardsmith-", 0), 0u) << entry.path();
  }
}

}  // namespace
