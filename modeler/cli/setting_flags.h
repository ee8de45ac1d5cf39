// One command-line flag per setting of the tool, named after its field in
// kebab case. Values are checked when the command line is read and applied
// through the tool's panel, exactly as typing them into the panel would, so
// the tool's entry rules apply ("Segmens" below 2 becomes 2, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "services/panel_model.h"

// Panel controls the command line reads or sets besides the flags.
inline constexpr uint32_t kGrassCountControl = 0x8002;
inline constexpr uint32_t kDensityMapControl = 0x8014;

enum class SettingKind {
  integer,   // a whole number
  distance,  // model units
  fraction,  // 0.35 or 35%
  angle,     // radians, or 30deg
  toggle,    // 1/0, on/off, yes/no, true/false
  choice,    // an entry's index or its label
  real,      // a plain number
};

struct SettingFlag {
  const char *name;    // without the dashes: "grass-count"
  uint32_t controlId;  // the tool's panel control
  SettingKind kind;
  const char *help;
};

// In the order they are applied: a control that enables another comes first.
const std::vector<SettingFlag> &settingFlags();

// A value as given, already checked for its kind.
struct SettingValue {
  const SettingFlag *flag = nullptr;
  std::string text;
  int32_t integer = 0;  // integer, toggle, choice given as an index
  double real = 0;      // distance, fraction, angle, real
  bool byLabel = false;  // a choice given by its label, found in the panel's entries
};

bool parseSettingValue(const SettingFlag &flag, const std::string &text, SettingValue &value,
                       std::string &error);

// The flags registered on a command; read them with givenValues after parsing.
class SettingOptions {
 public:
  void addTo(CLI::App &command);
  // The values given, in application order.
  std::vector<SettingValue> givenValues() const;

 private:
  std::vector<std::string> texts_;
  std::vector<CLI::Option *> options_;
};

// Applies each value through the panel's data-set. Notes for values whose
// control the panel shows disabled go to notes; false with a message when a
// value cannot be applied.
bool applySettings(PanelModel &panel, const std::vector<SettingValue> &values,
                   std::vector<std::string> &notes, std::string &error);

// A control's current value as the panel shows it: "35%", "30deg", a
// pop-up's label, a plain number.
std::string displayedValue(const PanelModel &panel, const PanelControl &control);
