// An index's digits are those std::to_chars gives, on either side of every
// power of ten (where the packed digits' count and the unpacked path change)
// and for a spread of values in between; writing them returns the end of the
// digits, whatever it leaves in the room beyond.
#include "formats/decimal_index.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string plainDigits(uint64_t value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string writtenDigits(uint64_t value) {
  char room[DecimalIndex::kRoom + 8];
  std::fill(std::begin(room), std::end(room), '#');
  const char *end = DecimalIndex(value).writeTo(room);
  return std::string(static_cast<const char *>(room), end);
}

TEST(DecimalIndex, WritesTheDigitsOfEveryValue) {
  std::vector<uint64_t> values = {0, std::numeric_limits<uint64_t>::max(), 10203040, 90000009};
  for (uint64_t power = 1; power <= 10000000000000000000u; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1, 2 * power - 1, 5 * power});
    if (power == 10000000000000000000u) break;
  }
  std::mt19937_64 random(7);
  for (int k = 0; k < 100000; ++k) values.push_back(random() >> (random() % 64));
  for (const uint64_t value : values) EXPECT_EQ(writtenDigits(value), plainDigits(value)) << value;
}

}  // namespace
