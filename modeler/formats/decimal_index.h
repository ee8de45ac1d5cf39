// The decimal digits of an index (a line number in a text format), formed
// once to be written several times: an OBJ corner's vt and vn often share
// its point's number.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

class DecimalIndex {
 public:
  // Room that writeTo needs at its destination, beyond the digits it leaves.
  static constexpr size_t kRoom = 24;

  explicit DecimalIndex(uint64_t index) {
    if constexpr (std::endian::native == std::endian::little) {
      if (index < kPackedLimit) {
        pack(index);
        return;
      }
    }
    count_ = static_cast<unsigned>(std::to_chars(text_.data(), text_.data() + text_.size(), index).ptr -
                                   text_.data());
  }

  // Writes the digits at `at`, which has kRoom bytes, and returns their end.
  char *writeTo(char *at) const {
    if (packed_) {
      std::memcpy(at, &word_, sizeof word_);
    } else {
      std::memcpy(at, text_.data(), text_.size());
    }
    return at + count_;
  }

 private:
  static constexpr uint64_t kPackedLimit = 100000000;

  // Up to eight digits are formed in a register (bytes going to memory lowest
  // first), so that writing them is a store rather than a copy of memory just
  // written, which would wait for the digits to land. Two groups of four in
  // 32-bit lanes are each split into two pairs in 16-bit lanes, each pair into
  // its two digits in bytes; the multiply-shifts divide exactly for the lane
  // values they meet (by 100 below 10,000, by 10 below 100), and no lane's
  // product reaches the next.
  void pack(uint64_t index) {
    const uint64_t fours = index / 10000 | (index % 10000) << 32;
    const uint64_t hundreds = ((fours * 5243) >> 19) & 0x0000007F0000007F;
    const uint64_t pairs = hundreds | (fours - 100 * hundreds) << 16;
    const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
    const uint64_t digits = tens | (pairs - 10 * tens) << 8;
    // The leading zeros are the lowest bytes.
    count_ = index == 0 ? 1u : 8u - static_cast<unsigned>(std::countr_zero(digits)) / 8;
    word_ = (digits + 0x3030303030303030) >> (8 * (8 - count_));
    packed_ = true;
  }

  bool packed_ = false;
  unsigned count_ = 0;
  uint64_t word_ = 0;
  std::array<char, kRoom> text_{};
};
