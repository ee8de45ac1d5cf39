// The packed vertex tables give back every value set, near its key or far
// from it, and kNone for every key never set, in blocks touched or not.
#include "formats/packed_index.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(PackedIndex, GivesBackEveryValueAndNoneForKeysNeverSet) {
  constexpr uint32_t kKeys = 5000;  // the last block is partly used
  const std::map<uint32_t, uint32_t> values = {
      {0, 0},          {1, 40000},    // far above the block's first value
      {2, 0xFFFFFFFE}, {3, 5},        // the largest value, then near again
      {300, 10},       {301, 0},      // below its key: a negative offset
      {302, 32777},    {303, 32778},  // at the edge of what 16 bits hold
      {4999, 4999},    {4998, 1},
  };
  PackedIndex index(kKeys);
  for (const auto &[key, value] : values) index.set(key, value);
  for (uint32_t key = 0; key < kKeys; ++key) {
    const auto found = values.find(key);
    EXPECT_EQ(index.get(key), found == values.end() ? PackedIndex::kNone : found->second)
        << "key " << key;
  }
}

}  // namespace
