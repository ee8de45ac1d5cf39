// Mapping pages ahead of a writer never changes what the writer wrote,
// wherever the two meet; it keeps a short way ahead of the writer and
// leaves small ranges alone.
#include "scene/page_mapper.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kBytes = size_t{48} << 20;

struct FreshMemory {
  FreshMemory() {
    void *mapped = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    bytes = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t *>(mapped);
  }
  ~FreshMemory() {
    if (bytes) ::munmap(bytes, kBytes);
  }
  uint8_t *bytes = nullptr;
};

// Pages of the region that are in memory.
size_t residentPages(const uint8_t *begin, size_t bytes) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  if (::mincore(const_cast<uint8_t *>(begin), bytes, resident.data()) != 0) return 0;
  size_t count = 0;
  for (unsigned char flags : resident) count += flags & 1;
  return count;
}

TEST(PageMapper, MapsAheadOfAWriterWithoutChangingItsBytes) {
  FreshMemory memory;
  ASSERT_NE(memory.bytes, nullptr);
  // Three arrays filled side by side, as a build fills points, corners and polygons.
  const size_t third = kBytes / 3;
  PageMapper mapper;
  mapper.start({{memory.bytes, third}, {memory.bytes + third, third}, {memory.bytes + 2 * third, third}});
  for (size_t k = 0; k < third; ++k) {
    for (size_t array = 0; array < 3; ++array) {
      memory.bytes[array * third + k] = static_cast<uint8_t>((k * 7 + array) | 1);
    }
    if (k % 4096 == 0) mapper.reached(k, third);
  }
  mapper.stop();
  size_t wrong = 0;
  for (size_t k = 0; k < third; ++k) {
    for (size_t array = 0; array < 3; ++array) {
      wrong += memory.bytes[array * third + k] != static_cast<uint8_t>((k * 7 + array) | 1);
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// Room the writer never reaches is never taken from the system.
TEST(PageMapper, KeepsASixteenthAheadOfTheWriter) {
  FreshMemory memory;
  ASSERT_NE(memory.bytes, nullptr);
  PageMapper mapper;
  mapper.start({{memory.bytes, kBytes}});
  mapper.reached(kBytes / 4, kBytes);
  mapper.stop();
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  EXPECT_LE(residentPages(memory.bytes, kBytes) * page, kBytes / 4 + kBytes / 16 + kBytes / 256);
}

TEST(PageMapper, LeavesSmallRangesAndStopsAtOnce) {
  FreshMemory memory;
  ASSERT_NE(memory.bytes, nullptr);
  PageMapper mapper;
  mapper.start({{memory.bytes, size_t{1} << 20}});  // too little to be worth a thread
  mapper.stop();
  EXPECT_EQ(residentPages(memory.bytes, kBytes), 0u);
  mapper.start({{memory.bytes, kBytes}});
  mapper.stop();  // returns whether or not every page was mapped
  mapper.stop();
}

}  // namespace
