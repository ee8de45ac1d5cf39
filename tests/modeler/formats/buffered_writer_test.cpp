// Past its first 256 MiB the writer hands windows of the file to the disk
// and drops them from the page cache, on a thread of its own or, with one
// writer thread, on the writing one; the file must still hold every byte,
// including lengths patched afterwards into parts long since dropped.
#include "formats/buffered_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "modeler/formats/format_test_support.h"
#include "modeler/formats/writer_threads_support.h"

namespace {

constexpr uint64_t kPieceMost = uint64_t{4} << 20;
// The file's bytes repeat with this period, which no window or buffer size
// divides, so a byte written or read back at a wrong offset shows.
constexpr uint64_t kPeriod = (uint64_t{8} << 20) + 7;

// The pattern, long enough that any piece starting within one period is contiguous in it.
std::vector<char> patternTable() {
  std::vector<char> table(kPeriod + kPieceMost);
  for (uint64_t k = 0; k < table.size(); ++k) {
    const uint64_t offset = k % kPeriod;
    table[k] = static_cast<char>(offset ^ (offset >> 9) ^ (offset >> 17));
  }
  return table;
}

class BigFiles : public testing::TestWithParam<const char *> {};

// Long enough that the disk is handed several windows while the writer goes on.
TEST_P(BigFiles, KeepEveryByteAndLatePatches) {
  constexpr uint64_t kSize = (uint64_t{450} << 20) + 12345;
  const ScopedWriterThreads threads(GetParam());
  const std::vector<char> pattern = patternTable();
  ScratchDirectory directory;
  const std::string path = directory.file("big.bin");
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::vector<uint64_t> patches = {4, uint64_t{100} << 20, uint64_t{300} << 20, kSize - 7};
  {
    BufferedWriter out(file, size_t{1} << 20);
    // Pieces of many sizes, some bigger than the buffer, so that both ways of writing are taken.
    uint64_t size = 1;
    for (uint64_t offset = 0; offset < kSize; offset += size, size = size * 3 % kPieceMost + 1) {
      size = std::min(size, kSize - offset);
      out.write(pattern.data() + offset % kPeriod, size);
    }
    for (uint64_t at : patches) out.overwrite(at, "PATCH", 5);
    out.flush();
    EXPECT_FALSE(out.failed());
    EXPECT_EQ(out.offset(), kSize);
  }
  ASSERT_EQ(std::fclose(file), 0);

  std::ifstream stream(path, std::ios::binary);
  std::vector<char> chunk(kPieceMost), expected(kPieceMost);
  uint64_t offset = 0, wrongChunks = 0;
  while (stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || stream.gcount() > 0) {
    const size_t count = static_cast<size_t>(stream.gcount());
    std::memcpy(expected.data(), pattern.data() + offset % kPeriod, count);
    for (uint64_t at : patches) {
      for (uint64_t k = 0; k < 5; ++k) {
        if (at + k >= offset && at + k < offset + count) expected[at + k - offset] = "PATCH"[k];
      }
    }
    wrongChunks += std::memcmp(chunk.data(), expected.data(), count) != 0;
    offset += count;
  }
  EXPECT_EQ(offset, kSize);
  EXPECT_EQ(wrongChunks, 0u);
}

INSTANTIATE_TEST_SUITE_P(WriterThreads, BigFiles, testing::Values("1", "4"));

}  // namespace
