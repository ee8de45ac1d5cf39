// The packed vertex tables give back every value set, near its key or far
// from it, and kNone for every key never set, in blocks made or not, within
// the table's span or beyond it.
#include "formats/packed_index.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(PackedIndex, GivesBackEveryValueAndNoneForKeysNeverSet) {
  constexpr uint32_t kKeys = 5000;
  // Set out of order, the table grows at either end.
  const std::map<uint32_t, uint32_t> values = {
      {0, 0},          {1, 40000},    // far above the block's first value
      {2, 0xFFFFFFFE}, {3, 5},        // the largest value, then near again
      {300, 10},       {301, 0},      // below its key: a negative offset
      {302, 32777},    {303, 32778},  // at the edge of what 16 bits hold
      {4999, 4999},    {4998, 1},
  };
  PackedIndex index;
  for (auto entry = values.rbegin(); entry != values.rend(); ++entry) {
    index.set(entry->first, entry->second);
  }
  for (uint32_t key = 0; key < kKeys; ++key) {
    const auto found = values.find(key);
    EXPECT_EQ(index.get(key), found == values.end() ? PackedIndex::kNone : found->second)
        << "key " << key;
  }
  EXPECT_EQ(index.get(uint32_t{1} << 30), PackedIndex::kNone);
  EXPECT_EQ(PackedIndex().get(7), PackedIndex::kNone);
}

}  // namespace
