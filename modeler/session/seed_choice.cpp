/*
 * Swaps a zero seed in the panel for a random positive one before a build and can put the zero
 * back afterwards. Both steps find the control by its data name, and a seed the panel does not
 * take is reported as none.
 */
#include "session/seed_choice.h"

#include <limits>
#include <random>

namespace {

// Gives 0 when the panel has no such control, and callers pass that on unchecked.
uint32_t seedControl(const PanelModel &panel) {
  const PanelControl *control = findControlByDataName(panel, kRandomSeedName);
  return control ? control->id : 0;
}

// 1 to the largest int32: positive, so it reads and types as given.
int32_t freshSeed() {
  std::random_device device;
  std::uniform_int_distribution<int32_t> seeds(1, std::numeric_limits<int32_t>::max());
  return seeds(device);
}

}  // namespace

std::optional<int32_t> replaceNewLayoutSeed(PanelModel &panel) {
  const uint32_t control = seedControl(panel);
  const std::optional<int32_t> seed = integerValue(panel, control);
  if (!seed || *seed != 0) return std::nullopt;
  const int32_t chosen = freshSeed();
  int result = LWXPRC_NONE;
  // LWXPRC_NONE counts as not set, so no seed is reported that the panel may not hold.
  if (!setIntegerValue(panel, control, chosen, result) || result == LWXPRC_NONE) {
    return std::nullopt;
  }
  return chosen;
}

void restoreNewLayoutSeed(PanelModel &panel) {
  int result = LWXPRC_NONE;
  setIntegerValue(panel, seedControl(panel), 0, result);
}

std::string chosenSeedText(int32_t seed, const std::string &seedName) {
  const std::string text = std::to_string(seed);
  return "random seed 0 chose the new layout " + text + "; " + seedName + " " + text +
         " grows it again";
}
