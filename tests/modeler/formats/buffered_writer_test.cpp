// Past its first 256 MiB the writer hands windows of the file to the disk
// and drops them from the page cache; the file must still hold every byte,
// including lengths patched afterwards into parts long since dropped.
#include "formats/buffered_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "modeler/formats/format_test_support.h"

namespace {

// Any byte out of place, by any shift that is not a multiple of 8 MiB, reads wrong.
uint8_t patternByte(uint64_t offset) {
  return static_cast<uint8_t>(offset ^ (offset >> 9) ^ (offset >> 17) ^ (offset >> 23));
}

TEST(BufferedWriter, BigFilesKeepEveryByteAndLatePatches) {
  constexpr uint64_t kSize = (uint64_t{260} << 20) + 12345;
  ScratchDirectory directory;
  const std::string path = directory.file("big.bin");
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::vector<uint64_t> patches = {4, uint64_t{100} << 20, (uint64_t{260} << 20) - 2};
  {
    BufferedWriter out(file, size_t{1} << 20);
    std::vector<uint8_t> piece;
    // Pieces of many sizes, some bigger than the buffer, so that both ways of writing are taken.
    for (uint64_t offset = 0, size = 1; offset < kSize; offset += piece.size(), size = size * 3 % 3000001 + 1) {
      piece.resize(static_cast<size_t>(std::min(size, kSize - offset)));
      for (size_t k = 0; k < piece.size(); ++k) piece[k] = patternByte(offset + k);
      out.write(piece.data(), piece.size());
    }
    for (uint64_t at : patches) out.overwrite(at, "PATCH", 5);
    out.flush();
    EXPECT_FALSE(out.failed());
    EXPECT_EQ(out.offset(), kSize);
  }
  ASSERT_EQ(std::fclose(file), 0);

  std::ifstream stream(path, std::ios::binary);
  std::vector<char> chunk(size_t{1} << 22), expected(chunk.size());
  uint64_t offset = 0, wrongChunks = 0;
  while (stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || stream.gcount() > 0) {
    const size_t count = static_cast<size_t>(stream.gcount());
    for (size_t k = 0; k < count; ++k) expected[k] = static_cast<char>(patternByte(offset + k));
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

}  // namespace
