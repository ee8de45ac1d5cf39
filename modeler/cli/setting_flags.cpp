/*
 * Turns the command line's setting flags into values and puts them into the tool's panel. The
 * table kFlags drives it all: addTo registers one option per entry, givenValues reads back those
 * that were used, and applySettings sets them one after another. The text of a value is parsed
 * twice by parseSettingValue, first as a check while the command line is read and later for the
 * value itself. Labels of choices are the exception, since they can be looked up only once a panel
 * exists. displayedValue goes the other way, from the panel to text.
 */
#include "cli/setting_flags.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The tool's own value of pi, so that 180deg is exactly its default angle limit.
constexpr double kPi = 3.1415926535;

// The order matters twice. It is the order of application, so size-by-area stands before
// dependence-power, which depends on it. The position also ties an entry to its text and option in
// SettingOptions. The ids need not ascend.
const std::vector<SettingFlag> kFlags = {
    {"grass-count", 0x8002, SettingKind::integer,
     "Blades to grow (\"Grasses\"); below 1 becomes 1"},
    {"segment-count", 0x8003, SettingKind::integer,
     "Segments along each blade (\"Segmens\"); below 2 becomes 2"},
    {"blade-length", 0x8004, SettingKind::distance,
     "Blade length in model units (\"Length\"); 0 or less becomes 0.1"},
    {"blade-width", 0x8005, SettingKind::distance,
     "Half-width at the root in model units (\"Width\"); 0 or less becomes 0.01"},
    {"size-variation", 0x8006, SettingKind::fraction, "Random spread of blade size, 0.25 or 25%"},
    {"size-by-area", 0x8007, SettingKind::toggle,
     "Blades grow with the area of their polygon: on or off"},
    {"closed", 0x8008, SettingKind::toggle,
     "Close the blade's cross-section with one more polygon per level: on or off"},
    {"blade-shape", 0x8009, SettingKind::fraction,
     "How fast the width grows from tip to root (\"Shape\"), kept within 2% to 98%"},
    {"crook", 0x800a, SettingKind::angle, "Range of random crook angles, radians or e.g. 6deg"},
    {"grow-power", 0x800b, SettingKind::fraction, "Upward pull on every segment"},
    {"bend", 0x800c, SettingKind::fraction, "Strength of the bend"},
    {"bend-variation", 0x800d, SettingKind::fraction, "Random spread of the bend"},
    {"curling", 0x800e, SettingKind::fraction, "How the bend is spread along the blade"},
    {"curling-variation", 0x800f, SettingKind::fraction, "Random spread of the curling"},
    {"polygon-angle-limit", 0x8010, SettingKind::angle,
     "Steepest polygon that carries blades, radians or e.g. 30deg (180deg: no limit)"},
    {"distribution-power", 0x8011, SettingKind::real, "Strength of the spacing between roots"},
    {"iterations", 0x8012, SettingKind::integer, "Candidate roots tried per blade"},
    {"random-seed", 0x8013, SettingKind::integer,
     "Seed of the layout; the same seed gives the same grass (0: new every run)"},
    {"shape-type", 0x8024, SettingKind::choice,
     "Cross-section of a blade: its index (0-5) or its label, e.g. \"Low Resolution: V\""},
    {"preview-grass-count", 0x8023, SettingKind::integer, "Blades in the wireframe preview"},
    {"dependence-power", 0x8027, SettingKind::fraction,
     "Strength of the area dependence (with --size-by-area on)"},
};

std::string trimmed(const std::string &text) {
  const auto first = std::find_if_not(text.begin(), text.end(), ::isspace);
  // base() gives the position just after the last character that is not a space. For blank text
  // first is the end and last the beginning, so the test below yields an empty string.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), ::isspace).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool endsWith(const std::string &text, const std::string &suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool parseNumber(std::string text, double &value) {
  text = trimmed(text);
  // from_chars does not accept a leading plus sign, so "+0.5" has to lose it first.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  const char *end = text.data() + text.size();
  const auto [stop, code] = std::from_chars(text.data(), end, value);
  // The whole text must be used, which refuses "3x". from_chars also reads "inf" and "nan", and
  // isfinite keeps those out.
  return code == std::errc() && stop == end && !text.empty() && std::isfinite(value);
}

bool parseInteger(std::string text, int32_t &value) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  // Read in 64 bits and then checked against the 32-bit range: 3000000000 parses but is refused
  // below. value is written only on success, so a failed call leaves it as it was.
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

// A number with an optional unit: "35%" for a fraction; "30deg", "30°" or
// "0.5rad" for an angle.
bool parseWithUnit(const std::string &text, const std::string &unit, double scale, double &value) {
  const std::string t = trimmed(text);
  // Lower case is used just for comparing the unit, so "30DEG" works too; unit itself must be
  // given in lower case.
  if (!endsWith(lowered(t), unit)) return false;
  // Sizes count bytes, so a degree sign of two bytes is cut off whole. With "35%" the rest is
  // "35", and the scale of 0.01 makes it 0.35.
  if (!parseNumber(t.substr(0, t.size() - unit.size()), value)) return false;
  value *= scale;
  return true;
}

std::string number(double value) {
  char text[32];
  // Six significant digits hide the rounding left by conversions, so 0.35 times 100 prints as 35.
  // The longest such text fits well within the buffer.
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string quotedList(const std::vector<std::string> &items) {
  std::string list;
  for (size_t i = 0; i < items.size(); ++i) {
    // Two items A and B give 0 "A", 1 "B", so the message shows both forms a choice can be given
    // in.
    list += (i ? ", " : "") + std::to_string(i) + " \"" + items[i] + "\"";
  }
  return list;
}

// The index of a pop-up entry by its label: exact first, then ignoring case.
int choiceIndex(const PanelControl &control, const std::string &label) {
  // A full pass for the exact label comes first, so entries that differ only in case can still be
  // told apart. The result is -1 if neither pass finds one.
  for (size_t i = 0; i < control.choices.size(); ++i) {
    if (control.choices[i] == label) return static_cast<int>(i);
  }
  for (size_t i = 0; i < control.choices.size(); ++i) {
    if (lowered(control.choices[i]) == lowered(label)) return static_cast<int>(i);
  }
  return -1;
}

bool applyOne(PanelModel &panel, const SettingValue &value, std::string &error) {
  const std::string flag = std::string("--") + value.flag->name;
  const PanelControl *control = findControl(panel, value.flag->controlId);
  if (!control || valueKind(*control) == ValueKind::none) {
    error = flag + ": the tool's panel has no control for it";
    return false;
  }
  int result = LWXPRC_NONE;
  bool applied = false;
  // The panel's control decides which setter is used, not the kind in the flag table.
  if (valueKind(*control) == ValueKind::integer) {
    int32_t integer = value.integer;
    if (value.byLabel) {
      // The label could not be checked during parsing, so an unknown one comes to light here, and
      // the message lists the entries to choose from.
      integer = choiceIndex(*control, trimmed(value.text));
      if (integer < 0) {
        error = flag + ": no entry \"" + value.text + "\"; the entries are " +
                quotedList(control->choices);
        return false;
      }
    }
    // A control with a real value takes just the kinds that fill value.real. For an integer,
    // toggle or choice flag applied stays false, and the message below reports the mismatch.
    applied = setIntegerValue(panel, control->id, integer, result);
  } else if (value.flag->kind != SettingKind::integer && value.flag->kind != SettingKind::toggle &&
             value.flag->kind != SettingKind::choice) {
    applied = setRealValue(panel, control->id, value.real, result);
  }
  if (!applied) {
    error = flag + ": the tool's control \"" + control->label + "\" takes another kind of value";
    return false;
  }
  // result starts as LWXPRC_NONE, so a setter has to report something else for the value to count
  // as accepted.
  if (result == LWXPRC_NONE) {
    error = flag + ": the tool did not accept " + value.text;
    return false;
  }
  return true;
}

const char *typeName(SettingKind kind) {
  switch (kind) {
    case SettingKind::integer: return "N";
    case SettingKind::distance: return "UNITS";
    case SettingKind::fraction: return "F|N%";
    case SettingKind::angle: return "RAD|Ndeg";
    case SettingKind::toggle: return "on|off";
    case SettingKind::choice: return "INDEX|LABEL";
    case SettingKind::real: return "X";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about a kind that is added but not named.
  return "VALUE";
}

}  // namespace

const std::vector<SettingFlag> &settingFlags() { return kFlags; }

bool parseSettingValue(const SettingFlag &flag, const std::string &text, SettingValue &value,
                       std::string &error) {
  // Clears what an earlier parse may have left, byLabel above all. The stored pointer needs a flag
  // that outlives the value, as the entries of kFlags do.
  value = {};
  value.flag = &flag;
  value.text = text;
  bool ok = false;
  switch (flag.kind) {
    case SettingKind::integer:
      ok = parseInteger(text, value.integer);
      if (!ok) error = "\"" + text + "\" is not a whole number";
      break;
    case SettingKind::distance:
    case SettingKind::real:
      ok = parseNumber(text, value.real);
      if (!ok) error = "\"" + text + "\" is not a number";
      break;
    case SettingKind::fraction:
      // The percent form is tried first: "35%" gives 0.35, and "0.35" falls through to the plain
      // number. A bare "35" therefore means 35, not 35 percent.
      ok = parseWithUnit(text, "%", 0.01, value.real) || parseNumber(text, value.real);
      if (!ok) error = "\"" + text + "\" is not a fraction (0.35) or a percentage (35%)";
      break;
    case SettingKind::angle:
      // The units are tried in turn, and a number without one is taken as radians: "30deg" gives
      // about 0.5236, while "30" stays 30.
      ok = parseWithUnit(text, "deg", kPi / 180.0, value.real) ||
           parseWithUnit(text, "\u00b0", kPi / 180.0, value.real) ||
           parseWithUnit(text, "rad", 1.0, value.real) || parseNumber(text, value.real);
      if (!ok) error = "\"" + text + "\" is not an angle (0.52, 0.52rad or 30deg)";
      break;
    case SettingKind::toggle:
      ok = parseToggle(text, value.integer);
      if (!ok) error = "\"" + text + "\" is not on or off (1, 0, on, off, yes, no, true, false)";
      break;
    case SettingKind::choice:
      // A whole number is taken as an index, so an entry labelled with digits cannot be chosen by
      // that label. Negative ones are refused here; the upper end is not checked, because the
      // entries are known only to the panel.
      if (parseInteger(text, value.integer)) {
        ok = value.integer >= 0;
        if (!ok) error = "\"" + text + "\" is not an entry's index";
      } else {
        // Marks the text for choiceIndex, which applyOne calls once it has the control.
        value.byLabel = true;
        ok = !trimmed(text).empty();
        if (!ok) error = "an empty label names no entry";
      }
      break;
  }
  return ok;
}

void SettingOptions::addTo(CLI::App &command) {
  // CLI11 keeps a reference to the string it fills, so both vectors get their full size before the
  // loop. Resizing them or moving this object after registration would leave the options writing
  // elsewhere.
  texts_.assign(kFlags.size(), std::string());
  options_.assign(kFlags.size(), nullptr);
  for (size_t i = 0; i < kFlags.size(); ++i) {
    const SettingFlag &flag = kFlags[i];
    // Runs the real parser and keeps only its message, so a bad value is reported while the
    // command line is read. Capturing flag by reference works because kFlags lives as long as the
    // program.
    const CLI::Validator check(
        [&flag](std::string &text) {
          SettingValue value;
          std::string error;
          return parseSettingValue(flag, text, value, error) ? std::string() : error;
        },
        "", "");
    options_[i] = command.add_option(std::string("--") + flag.name, texts_[i], flag.help)
                      ->type_name(typeName(flag.kind))
                      ->check(check)
                      ->group("Settings");
  }
}

std::vector<SettingValue> SettingOptions::givenValues() const {
  std::vector<SettingValue> values;
  for (size_t i = 0; i < options_.size(); ++i) {
    // Flags that were not given are left out rather than set to a default, so what the tool or a
    // preset holds stays in place. If addTo was never called, options_ is empty and so is the
    // result.
    if (!options_[i] || options_[i]->count() == 0) continue;
    SettingValue value;
    std::string ignored;
    // The message is dropped because the validator has already accepted this text. Values come out
    // in table order: `--dependence-power 0.5 --size-by-area on` still yields size-by-area first.
    if (parseSettingValue(kFlags[i], texts_[i], value, ignored)) values.push_back(value);
  }
  return values;
}

bool applySettings(PanelModel &panel, const std::vector<SettingValue> &values,
                   std::vector<std::string> &notes, std::string &error) {
  for (const SettingValue &value : values) {
    // Asked just before the value is set, so the effect of earlier values counts: after
    // size-by-area is switched on, a rule that depends on it sees the new state.
    if (const EnableRule *rule = disablingRule(panel, value.flag->controlId)) {
      notes.push_back(std::string("--") + value.flag->name +
                      ": the panel shows this setting disabled (" + rule->message +
                      "); it is set all the same");
    }
    // Stops at the first failure; the values before it stay in the panel, as nothing is rolled
    // back.
    if (!applyOne(panel, value, error)) return false;
  }
  return true;
}

std::string displayedValue(const PanelModel &panel, const PanelControl &control) {
  if (const auto integer = integerValue(panel, control.id)) {
    if (control.controlClass == "iBoolean") return *integer ? "on" : "off";
    // An index outside the entries is shown as a plain number instead of reading past the list.
    if (control.controlClass == "iPopChoice" && *integer >= 0 &&
        size_t(*integer) < control.choices.size()) {
      return control.choices[size_t(*integer)];
    }
    return std::to_string(*integer);
  }
  if (const auto real = realValue(panel, control.id)) {
    // Reverses the scaling of parseSettingValue: 0.35 becomes "35%", and an angle of 0.5235987756
    // becomes "30deg". Other real values are shown without a unit.
    if (control.controlClass == "percent") return number(*real * 100.0) + "%";
    if (control.controlClass == "angle") return number(*real * 180.0 / kPi) + "deg";
    return number(*real);
  }
  // A control with neither an integer nor a real value gives an empty text.
  return "";
}
