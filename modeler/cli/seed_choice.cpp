/*
 * Swaps a "Random seed" of 0 in the panel for a freshly drawn one and words the note that names
 * it. The control is found through the same flag table the command line uses.
 */
#include "cli/seed_choice.h"

#include <limits>
#include <random>
#include <string_view>

#include "cli/setting_flags.h"

namespace {

constexpr char kSeedFlag[] = "random-seed";

// Gives 0 when the table lacks the flag or the panel lacks its control.
uint32_t seedControl(const PanelModel &panel) {
  for (const SettingFlag &flag : settingFlags()) {
    if (flag.name != std::string_view(kSeedFlag)) continue;
    const PanelControl *control = findControlByDataName(panel, flag.dataName);
    return control ? control->id : 0;
  }
  return 0;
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
  // An edit that reports LWXPRC_NONE counts as not taken, so no seed is returned and the summary
  // cannot name one that was not set.
  if (!setIntegerValue(panel, control, chosen, result) || result == LWXPRC_NONE) {
    return std::nullopt;
  }
  return chosen;
}

std::string chosenSeedText(int32_t seed) {
  const std::string text = std::to_string(seed);
  return "random seed 0 chose the new layout " + text + "; --" + kSeedFlag + " " + text +
         " grows it again";
}
