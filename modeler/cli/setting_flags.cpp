/*
 * Turns the command line's setting flags into edits of the tool's panel. One table, kFlags, ties
 * each flag to a control's data name and kind, and drives the options, their help, the parsing and
 * the entry. Values pass through two stages: parseSettingValue checks the text alone while the
 * command line is parsed, and applySettings later enters the values givenValues collects, once a
 * panel exists to check entries and ranges. SettingOptions keeps the texts in step with the table
 * by index, so addTo has to come before the parse and givenValues after it.
 */
#include "cli/setting_flags.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "services/control_help.h"

namespace {

// What a flag's control does is the panel's help (services/control_help);
// here is only what the command line adds: the range, and how the tool
// changes a value it takes.
const std::vector<SettingFlag> kFlags = {
    {"grass-count", "Grasses", ControlKind::integer,
     "at least 1; no upper bound here (the window's slider ends at 20000)",
     RangeUse::minimumOnly},
    {"segment-count", "Segmens", ControlKind::integer, "2 to 25"},
    {"blade-length", "Length", ControlKind::distance, "0 to 2; 0 becomes 0.1"},
    {"blade-width", "Width", ControlKind::distance, "0 to 1; 0 becomes 0.01"},
    {"size-variation", "Size Variations", ControlKind::percent, ""},
    {"size-by-area", "Size Depends on polygon area", ControlKind::boolean, ""},
    {"closed", "Closed", ControlKind::boolean, ""},
    {"blade-shape", "Shape", ControlKind::percent, "the tool keeps it within 2% to 98%"},
    {"crook", "Crook", ControlKind::angle, ""},
    {"grow-power", "Grow power", ControlKind::percent, ""},
    {"bend", "Bend", ControlKind::percent, ""},
    {"bend-variation", "Bentd variations", ControlKind::percent, ""},
    {"curling", "Curling", ControlKind::percent, ""},
    {"curling-variation", "Curling variations", ControlKind::percent, ""},
    {"polygon-angle-limit", "Limit polygon angle", ControlKind::angle, ""},
    {"distribution-power", "Distribution Power", ControlKind::real, ""},
    {"iterations", "Iterations", ControlKind::integer, ""},
    {"random-seed", "Random seed", ControlKind::integer, ""},
    {"shape-type", "Shape type", ControlKind::choice,
     "an entry's index, 0 to 5, or its label, e.g. \"Low Resolution: V\""},
    {"preview-grass-count", "Preview grasses", ControlKind::integer, "1 to 50"},
    {"dependence-power", "Dependence power", ControlKind::percent, "with --size-by-area on"},
};

std::string trimmed(const std::string &text) {
  const auto first = std::find_if_not(text.begin(), text.end(), ::isspace);
  // Searching from the back and taking base() gives the place just past the last non-space, so "
  // 12 " keeps positions 1 to 3. For text of spaces only, last falls before first and the result
  // is empty.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), ::isspace).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool endsWith(const std::string &text, const std::string &suffix) {
  // The length test comes first, because the subtraction below would wrap around for a suffix
  // longer than the text.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool parseNumber(std::string text, double &value) {
  text = trimmed(text);
  // std::from_chars takes a minus sign but no plus, so a leading '+' is removed by hand.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  const char *end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "1.5x" is refused. The isfinite test is needed because
  // from_chars also reads "inf" and "nan".
  return code == std::errc() && stop == end && !text.empty() && std::isfinite(value);
}

// Reads 64 bits wide and then tests the range, so 3000000000 is refused and not wrapped by the
// cast. The output is left alone on failure.
bool parseInteger(std::string text, int32_t &value) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  int64_t wide = 0;
  const char *end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, wide);
  if (code != std::errc() || stop != end || text.empty()) return false;
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  value = static_cast<int32_t>(wide);
  return true;
}

// Gives 1 or 0, the integers an on/off control is entered with. Case and outer spaces do not
// matter; other words are refused.
bool parseToggle(const std::string &text, int32_t &value) {
  const std::string t = lowered(trimmed(text));
  if (t == "1" || t == "on" || t == "yes" || t == "true") {
    value = 1;
  } else if (t == "0" || t == "off" || t == "no" || t == "false") {
    value = 0;
  } else {
    return false;
  }
  return true;
}

// A number followed by its unit: "35%", "30deg", "30°" or "0.5rad".
bool parseWithUnit(const std::string &text, const std::string &unit, double &value) {
  const std::string t = trimmed(text);
  // Only the text is lowered, so the unit has to be passed in lower case; "30DEG" then matches
  // "deg".
  if (!endsWith(lowered(t), unit)) return false;
  // Cuts the unit off by its length in bytes, which also suits a degree sign of more than one
  // byte. parseNumber trims again, so "35 %" gives 35.
  return parseNumber(t.substr(0, t.size() - unit.size()), value);
}

// At most six significant digits and no trailing zeros: 30.0 prints as 30 and 0.1 as 0.1.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string quotedList(const std::vector<std::string> &items) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    // Numbers the entries from 0, the same index --shape-type takes, as in: 0 "A", 1 "B".
    list += (i ? ", " : "") + std::to_string(i) + " \"" + items[i] + "\"";
  }
  return list;
}

// The index of a pop-up entry by its label: exact first, then ignoring case.
int choiceIndex(const PanelControl &control, const std::string &label) {
  for (size_t i = 0; i < control.choices.size(); ++i) {
    if (control.choices[i] == label) return static_cast<int>(i);
  }
  // Runs only when no label matches exactly, so labels that differ just in case can still be told
  // apart. Among several loose matches the first wins.
  for (size_t i = 0; i < control.choices.size(); ++i) {
    if (lowered(control.choices[i]) == lowered(label)) return static_cast<int>(i);
  }
  return -1;
}

const char *kindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::integer: return "integer";
    case ControlKind::distance: return "distance";
    case ControlKind::percent: return "percent";
    case ControlKind::angle: return "angle";
    case ControlKind::boolean: return "on/off";
    case ControlKind::choice: return "pop-up";
    case ControlKind::real: return "number";
    default: return "other";
  }
}

// Converts from the panel's stored value to the one it shows before adding the unit, so notes use
// the figures a user sees in the window.
std::string shownText(ControlKind kind, double stored) {
  const double shown = shownValue(kind, stored);
  if (kind == ControlKind::percent) return number(shown) + "%";
  if (kind == ControlKind::angle) return number(shown) + "deg";
  return number(shown);
}

std::string rangeText(const PanelControl &control, RangeUse use) {
  const ValueRange range = valueRange(control);
  const ControlKind kind = controlKind(control);
  // The maximum is left out because for such a flag it does not limit the value.
  if (use == RangeUse::minimumOnly) return "at least " + shownText(kind, range.minimum);
  return shownText(kind, range.minimum) + " to " + shownText(kind, range.maximum);
}

// Picks the entry call by what the control stores. The integer comes in separately because a label
// has been turned into an index by then, while value still holds the text.
PanelEdit enter(PanelModel &panel, const PanelControl &control, const SettingValue &value,
                int32_t integer) {
  if (valueKind(control) == ValueKind::integer) {
    return enterInteger(panel, control.id, integer, value.flag->range);
  }
  return enterReal(panel, control.id, value.real, value.unit, value.flag->range);
}

// Enters one value; a note when the panel's range held it.
bool applyOne(PanelModel &panel, const SettingValue &value, std::vector<std::string> &notes,
              std::string &error) {
  const SettingFlag &flag = *value.flag;
  const std::string name = std::string("--") + flag.name;
  const PanelControl *control = findControlByDataName(panel, flag.dataName);
  // The table is only an expectation about the loaded tool's panel, so presence and kind are
  // confirmed before anything is entered.
  if (!control || controlKind(*control) != flag.kind || valueKind(*control) == ValueKind::none) {
    error = name + ": the tool's panel has no " + kindName(flag.kind) + " control \"" +
            flag.dataName + "\"";
    return false;
  }
  int32_t integer = value.integer;
  // A label can only be looked up here, since the entries belong to the panel and the parser has
  // none.
  if (value.byLabel) {
    integer = choiceIndex(*control, trimmed(value.text));
    if (integer < 0) {
      error = name + ": no entry \"" + value.text + "\"; the entries are " +
              quotedList(control->choices);
      return false;
    }
  }
  const PanelEdit edit = enter(panel, *control, value, integer);
  switch (edit.outcome) {
    case PanelEdit::Outcome::stored:
      return true;
    // Being held to the range still counts as success. The value in the note is read back from the
    // panel after the edit, so it is the one in force: --segment-count 40 is past the range of 2
    // to 25, and the note says what was used instead.
    case PanelEdit::Outcome::held:
      notes.push_back(name + " " + value.text + ": beyond the panel's range of \"" +
                      control->label + "\" (" + rangeText(*control, flag.range) + "); " +
                      displayedValue(panel, *control) + " is used");
      return true;
    // Reached by an index past the last entry, since the parser only refuses negative ones.
    case PanelEdit::Outcome::noEntry:
      error = name + ": no entry " + value.text + "; the entries are " +
              quotedList(control->choices);
      return false;
    case PanelEdit::Outcome::wrongKind:
      error = name + ": the tool's control \"" + control->label + "\" takes another kind of value";
      return false;
    // Leaves the switch for the general message below it.
    case PanelEdit::Outcome::refused:
      break;
  }
  error = name + ": the tool did not accept " + value.text;
  return false;
}

// How a value of the kind is written, for the help.
const char *valueSyntax(ControlKind kind) {
  switch (kind) {
    case ControlKind::percent: return "a fraction or a percentage: 0.25 or 25%";
    case ControlKind::angle: return "radians or degrees: 0.52 or 30deg";
    case ControlKind::boolean: return "on or off";
    default: return "";
  }
}

const char *typeName(ControlKind kind) {
  switch (kind) {
    case ControlKind::integer: return "N";
    case ControlKind::distance: return "UNITS";
    case ControlKind::percent: return "F|N%";
    case ControlKind::angle: return "RAD|Ndeg";
    case ControlKind::boolean: return "on|off";
    case ControlKind::choice: return "INDEX|LABEL";
    default: return "X";
  }
}

}  // namespace

const char kSettingsPolicy[] =
    R"(Settings are entered as if typed into the tool's panel. A value beyond a
range the panel gives (shown with its flag, e.g. "2 to 25") is held to that
range, with a note, as the window holds it; --grass-count alone has no upper
bound, since the window's 20000 is the end of its slider, not a limit of the
tool. Settings without a range take any finite number, and the tool's own
entry rules apply ("Segmens" below 2 becomes 2). --shape-type takes only one
of its entries, by index or label; anything else is a wrong command line.
Fractions take 0.35 or 35%, angles radians or degrees (30deg).
)";

const std::vector<SettingFlag> &settingFlags() { return kFlags; }

std::string flagHelp(const SettingFlag &flag) {
  // A control without help text falls back to "Sets", which still reads as a sentence with the
  // data name after it.
  const char *what = controlHelp(flag.dataName);
  std::string help = std::string(what ? what : "Sets") + " (\"" + flag.dataName + "\")";
  for (const char *part : {valueSyntax(flag.kind), flag.usage}) {
    // Empty parts are skipped so that no stray "; " appears: --bend has no usage text and gets
    // only the syntax, --iterations has neither.
    if (*part) help += std::string("; ") + part;
  }
  return help;
}

// Checks and converts one text without a panel, so it can serve as an option's validator. Ranges
// and pop-up entries are left to applySettings. The value keeps a pointer to the flag, which must
// therefore outlive it.
bool parseSettingValue(const SettingFlag &flag, const std::string &text, SettingValue &value,
                       std::string &error) {
  // Clears what an earlier use left behind, above all byLabel and the unit, which are set only on
  // some paths below.
  value = {};
  value.flag = &flag;
  value.text = text;
  bool ok = false;
  switch (flag.kind) {
    case ControlKind::integer:
      ok = parseInteger(text, value.integer);
      if (!ok) error = "\"" + text + "\" is not a whole number";
      break;
    case ControlKind::percent:
      // "35%" stores 35 and marks it as a shown value, while "0.35" stores 0.35 and leaves the
      // unit at its default. The mark is what tells the two scales apart when the value is
      // entered.
      if (parseWithUnit(text, "%", value.real)) {
        value.unit = ValueUnit::shown;
        ok = true;
      } else {
        ok = parseNumber(text, value.real);
      }
      if (!ok) error = "\"" + text + "\" is not a fraction (0.35) or a percentage (35%)";
      break;
    case ControlKind::angle:
      // Degrees are the shown unit of an angle. Radians, with or without "rad", keep the default
      // unit, so "30deg" and "30" are very different angles.
      if (parseWithUnit(text, "deg", value.real) || parseWithUnit(text, "\u00b0", value.real)) {
        value.unit = ValueUnit::shown;
        ok = true;
      } else {
        ok = parseWithUnit(text, "rad", value.real) || parseNumber(text, value.real);
      }
      if (!ok) error = "\"" + text + "\" is not an angle (0.52, 0.52rad or 30deg)";
      break;
    case ControlKind::boolean:
      ok = parseToggle(text, value.integer);
      if (!ok) error = "\"" + text + "\" is not on or off (1, 0, on, off, yes, no, true, false)";
      break;
    case ControlKind::choice:
      // A whole number is taken as an index before any label is considered, so an entry whose
      // label is itself a number can only be chosen by its index.
      if (parseInteger(text, value.integer)) {
        ok = value.integer >= 0;
        if (!ok) error = "\"" + text + "\" is not an entry's index";
      } else {
        value.byLabel = true;
        ok = !trimmed(text).empty();
        if (!ok) error = "an empty label names no entry";
      }
      break;
    default:  // distance and plain numbers
      ok = parseNumber(text, value.real);
      if (!ok) error = "\"" + text + "\" is not a number";
      break;
  }
  return ok;
}

void SettingOptions::addTo(CLI::App &command) {
  // Both lists get their full size before the loop, because each option keeps a reference to its
  // string in texts_; growing the list later would move the strings away from the parser.
  texts_.assign(kFlags.size(), std::string());
  options_.assign(kFlags.size(), nullptr);
  for (size_t i = 0; i < kFlags.size(); ++i) {
    const SettingFlag &flag = kFlags[i];
    const CLI::Validator check(
        [&flag](std::string &text) {
          SettingValue value;
          std::string error;
          // The parsed value is thrown away here; only the message matters, and givenValues parses
          // the text again.
          return parseSettingValue(flag, text, value, error) ? std::string() : error;
        },
        "", "");
    options_[i] = command.add_option(std::string("--") + flag.name, texts_[i], flagHelp(flag))
                      ->type_name(typeName(flag.kind))
                      ->check(check)
                      ->group("Settings");
  }
  // Set as a callback and not as plain text, so a command can add a footer of its own and CLI11
  // prints both, this one first.
  command.footer([] { return std::string(kSettingsPolicy); });
}

// Returns only the flags the user gave, in the table's order and not that of the command line.
// Before addTo has run the lists are empty, and so is the result.
std::vector<SettingValue> SettingOptions::givenValues() const {
  std::vector<SettingValue> values;
  for (size_t i = 0; i < options_.size(); ++i) {
    if (!options_[i] || options_[i]->count() == 0) continue;
    SettingValue value;
    std::string ignored;
    // The validator has already accepted this text, so the error has nobody to go to and is
    // ignored.
    if (parseSettingValue(kFlags[i], texts_[i], value, ignored)) values.push_back(value);
  }
  return values;
}

// Enters the values one by one and stops at the first that fails, so those before it stay in the
// panel.
bool applySettings(PanelModel &panel, const std::vector<SettingValue> &values,
                   std::vector<std::string> &notes, std::string &error) {
  for (const SettingValue &value : values) {
    const PanelControl *control = findControlByDataName(panel, value.flag->dataName);
    // Asked just before each value goes in, so earlier values count: --size-by-area stands before
    // --dependence-power in the table and is already set when the latter is looked at. A disabled
    // setting earns a note, not a refusal. A missing control gives no rule here and becomes an
    // error in applyOne.
    if (const EnableRule *rule = control ? disablingRule(panel, control->id) : nullptr) {
      notes.push_back(std::string("--") + value.flag->name +
                      ": the panel shows this setting disabled (" + rule->message +
                      "); it is set all the same");
    }
    if (!applyOne(panel, value, notes, error)) return false;
  }
  return true;
}

// Tries the control as an integer first and as a real number second; one with neither gives an
// empty text.
std::string displayedValue(const PanelModel &panel, const PanelControl &control) {
  const ControlKind kind = controlKind(control);
  if (const auto integer = integerValue(panel, control.id)) {
    if (kind == ControlKind::boolean) return *integer ? "on" : "off";
    // An index outside the entries is not used to look up a label; the bare number is shown in its
    // place.
    if (kind == ControlKind::choice && *integer >= 0 && size_t(*integer) < control.choices.size()) {
      return control.choices[size_t(*integer)];
    }
    return std::to_string(*integer);
  }
  if (const auto real = realValue(panel, control.id)) return shownText(kind, *real);
  return "";
}
