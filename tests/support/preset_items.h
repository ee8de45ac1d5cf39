// A preset as the shelf stores it, for the tests that bring their own: the
// twenty items in their stored order, each an int32 or a float, and a preset
// file's bytes (each item four bytes, big-endian). Header only, so the stand-in
// host's tests can use it without the module's code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace preset {

enum Item {
  grassCount, segmentCount, bladeLength, bladeWidth, sizeVariation, sizeByArea, closed,
  bladeShape, crook, growPower, bend, bendVariation, curling, curlingVariation,
  polygonAngleLimit, distributionPower, iterations, randomSeed, shapeType, dependencePower,
  itemCount
};

inline bool isIntItem(int item) {
  return item == grassCount || item == segmentCount || item == sizeByArea || item == closed ||
         item == iterations || item == randomSeed || item == shapeType;
}

using ItemValue = std::variant<int32_t, float>;

struct ItemSetting {
  int item;
  ItemValue value;
};

// The items of the default settings (a test of the preset data checks them
// against what the module writes).
inline std::vector<ItemValue> defaultItems() {
  return {int32_t{100}, int32_t{5}, 0.2f,  0.01f, 0.25f, int32_t{0},  int32_t{0},
          0.5f,         0.1f,       0.1f,  0.35f, 0.1f,  0.5f,        0.1f,
          3.1415926535f, 0.8f,      int32_t{20}, int32_t{10}, int32_t{0}, 0.4f};
}

// The defaults with `changes` written over them.
inline std::vector<ItemValue> itemsWith(const std::vector<ItemSetting> &changes) {
  std::vector<ItemValue> items = defaultItems();
  for (const ItemSetting &change : changes) items[static_cast<size_t>(change.item)] = change.value;
  return items;
}

// The 32 bits of one item.
inline uint32_t wordOf(const ItemValue &value) {
  uint32_t word;
  if (const int32_t *i = std::get_if<int32_t>(&value)) {
    std::memcpy(&word, i, 4);
  } else {
    std::memcpy(&word, &std::get<float>(value), 4);
  }
  return word;
}

// A preset file holding `items`.
inline std::string fileBytes(const std::vector<ItemValue> &items) {
  std::string bytes;
  for (const ItemValue &value : items) {
    const uint32_t word = wordOf(value);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(word >> shift));
  }
  return bytes;
}

}  // namespace preset
