// One command-line flag per setting of the tool, named after its field in
// kebab case and keyed by the data name of its panel control. A flag claims
// the kind of control it sets, which chooses how its text is read ("35%",
// "30deg", "on"); the value is then entered through the panel model exactly
// as the window enters an edit: the same conversion to the stored unit, the
// same bounds, the tool's own entry rules ("Segmens" below 2 becomes 2, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "services/panel_model.h"

// A panel value the command line sets besides the flags.
inline constexpr char kDensityMapName[] = "Density map";

struct SettingFlag {
  const char *name;      // without the dashes: "grass-count"
  const char *dataName;  // the panel's name for the value: "Grasses"
  ControlKind kind;      // the kind of control it sets
  const char *usage;     // the command line's own notes: the range, the tool's changes
  RangeUse range = RangeUse::whole;
};

// In the order they are applied: a control that enables another comes first.
const std::vector<SettingFlag> &settingFlags();

// The flag's --help: what its control does (the panel's help, which the
// window shows too), how its value is written, and its usage notes.
std::string flagHelp(const SettingFlag &flag);

// How the command line states its bounds policy in --help.
extern const char kSettingsPolicy[];

// A value as given, already checked for its kind.
struct SettingValue {
  const SettingFlag *flag = nullptr;
  std::string text;
  int32_t integer = 0;  // integer, boolean, choice given as an index
  double real = 0;      // distance, percent, angle, real
  ValueUnit unit = ValueUnit::stored;  // "35%" and "30deg" are in the unit the panel shows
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

// Enters each value through the panel model. Notes for values whose control
// the panel shows disabled, or that were held to the panel's range, go to
// notes; false with a message when a value cannot be entered (a wrong
// command line).
bool applySettings(PanelModel &panel, const std::vector<SettingValue> &values,
                   std::vector<std::string> &notes, std::string &error);

// A control's current value as the panel shows it: "35%", "30deg", a
// pop-up's label, a plain number.
std::string displayedValue(const PanelModel &panel, const PanelControl &control);
