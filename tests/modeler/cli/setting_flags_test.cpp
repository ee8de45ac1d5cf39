// The setting flags: how their texts are read, and how they meet the real
// module's panel (every flag a control of the kind it claims, the panel's
// own bounds, the same stored double as the window for the same value).
#include "cli/setting_flags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modeler/gui/gui_fixture.h"

namespace {

// An unknown name fails the test but does not stop it, as gtest's ASSERT macros need a function
// returning void. The first flag is returned only because the reference must refer to something,
// so the table must not be empty.
const SettingFlag &flagNamed(const std::string &name) {
  for (const SettingFlag &flag : settingFlags()) {
    if (name == flag.name) return flag;
  }
  ADD_FAILURE() << "no flag --" << name;
  return settingFlags().front();
}

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

TEST(SettingFlagParsing, ReadsEachKindOfValue) {
  // Parsing does not convert: unit says whether the number is in the form the tool stores or the
  // form the panel shows. So "35%" gives 35 as shown, not 0.35, and "30deg" stays 30. byLabel
  // marks a choice given by its text, which can be looked up only once there is a panel.
  struct Case {
    const char *flag;
    const char *text;
    int32_t integer;
    double real;
    ValueUnit unit;
    bool byLabel;
  };
  const Case cases[] = {
      {"grass-count", "5000", 5000, 0, ValueUnit::stored, false},
      {"grass-count", " +12 ", 12, 0, ValueUnit::stored, false},
      {"random-seed", "-7", -7, 0, ValueUnit::stored, false},
      {"blade-length", "0.35", 0, 0.35, ValueUnit::stored, false},
      {"blade-length", "1e-2", 0, 0.01, ValueUnit::stored, false},
      {"bend", "0.35", 0, 0.35, ValueUnit::stored, false},
      {"bend", "35%", 0, 35, ValueUnit::shown, false},
      {"bend", "-10 %", 0, -10, ValueUnit::shown, false},
      {"crook", "0.5", 0, 0.5, ValueUnit::stored, false},
      {"crook", "0.5rad", 0, 0.5, ValueUnit::stored, false},
      {"crook", "30deg", 0, 30, ValueUnit::shown, false},
      {"crook", "30DEG", 0, 30, ValueUnit::shown, false},
      {"polygon-angle-limit", "180\u00b0", 0, 180, ValueUnit::shown, false},
      {"closed", "on", 1, 0, ValueUnit::stored, false},
      {"closed", "No", 0, 0, ValueUnit::stored, false},
      {"closed", "1", 1, 0, ValueUnit::stored, false},
      {"shape-type", "3", 3, 0, ValueUnit::stored, false},
      {"shape-type", "6", 6, 0, ValueUnit::stored, false},  // the panel knows its entries
      {"shape-type", "Low Resolution: V", 0, 0, ValueUnit::stored, true},
      {"distribution-power", "-2.5", 0, -2.5, ValueUnit::stored, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + c.text);
    SettingValue value;
    std::string error;
    ASSERT_TRUE(parseSettingValue(flagNamed(c.flag), c.text, value, error)) << error;
    // The number a flag does not use is checked too and must be 0, so a real value may not leave a
    // trace in integer or the other way round.
    EXPECT_EQ(value.integer, c.integer);
    EXPECT_DOUBLE_EQ(value.real, c.real);
    EXPECT_EQ(value.unit, c.unit);
    EXPECT_EQ(value.byLabel, c.byLabel);
    // The text is kept exactly as given, outer spaces included: " +12 " reads as 12 but is stored
    // unchanged.
    EXPECT_EQ(value.text, c.text);
  }
}

TEST(SettingFlagParsing, RefusesTextsOfTheWrongKindWithTheReason) {
  struct Case {
    const char *flag;
    const char *text;
    const char *message;
  };
  // Messages are matched as parts of the error. 99999999999 does not fit 32 bits and is refused
  // rather than cut to the largest value. For a choice, a negative index fails here, while one
  // past the last entry parses and is refused when it meets the panel.
  const Case cases[] = {
      {"grass-count", "many", "\"many\" is not a whole number"},
      {"grass-count", "2.5", "is not a whole number"},
      {"grass-count", "99999999999", "is not a whole number"},
      {"grass-count", "", "is not a whole number"},
      {"blade-length", "0.3m", "is not a number"},
      {"blade-length", "inf", "is not a number"},
      {"bend", "nan", "is not a fraction (0.35) or a percentage (35%)"},
      {"bend", "35deg", "is not a fraction"},
      {"crook", "30 degrees", "is not an angle"},
      {"crook", "30%", "is not an angle"},
      {"closed", "maybe", "is not on or off"},
      {"shape-type", "-1", "is not an entry's index"},
      {"shape-type", "  ", "an empty label names no entry"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " \"" + c.text + "\"");
    SettingValue value;
    std::string error;
    EXPECT_FALSE(parseSettingValue(flagNamed(c.flag), c.text, value, error));
    EXPECT_TRUE(contains(error, c.message)) << error;
  }
}

#ifdef SWARDSMITH_MODULE_PATH

// These tests need a panel session, so they are compiled only where the module's path is defined.
class SettingFlagPanelTest : public GuiSessionTest {
 protected:
  // A text that does not parse is recorded as a failure, yet a value still comes back and the test
  // goes on with it.
  SettingValue given(const char *flag, const char *text) {
    SettingValue value;
    std::string error;
    EXPECT_TRUE(parseSettingValue(flagNamed(flag), text, value, error)) << error;
    return value;
  }
  // The data name is what ties a flag to its control. If none matches, the first control is
  // returned after the failure is recorded, so callers need no null check.
  const PanelControl &controlOf(const char *flag) {
    const PanelControl *control = findControlByDataName(panel(), flagNamed(flag).dataName);
    EXPECT_NE(control, nullptr) << flag;
    return control ? *control : panel().controls.front();
  }
};

// %g drops trailing zeros, giving "2" for 2.0 and "0.1" for 0.1, and the help text has to spell
// its bounds the same way.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

TEST_F(SettingFlagPanelTest, EveryFlagMeetsAControlOfTheKindItClaimsAndStatesItsRange) {
  for (const SettingFlag &flag : settingFlags()) {
    SCOPED_TRACE(flag.name);
    const PanelControl *control = findControlByDataName(panel(), flag.dataName);
    ASSERT_NE(control, nullptr) << "no control of data name \"" << flag.dataName << "\"";
    EXPECT_EQ(controlKind(*control), flag.kind);
    EXPECT_NE(valueKind(*control), ValueKind::none);
    EXPECT_FALSE(control->hidden);
    const ValueRange range = valueRange(*control);
    // Controls without bounds have no range to state, and an on/off flag needs none.
    if (!range.bounded || flag.kind == ControlKind::boolean) continue;
    // A flag that takes only the panel's minimum must not promise a maximum. One that takes both,
    // such as segment-count with its bounds of 2 and 25, has to say "2 to 25".
    const std::string stated = flag.range == RangeUse::minimumOnly
                                   ? "at least " + number(range.minimum)
                                   : number(range.minimum) + " to " + number(range.maximum);
    EXPECT_TRUE(contains(flagHelp(flag), stated)) << flagHelp(flag) << " does not say " << stated;
  }
}

TEST_F(SettingFlagPanelTest, AnAngleInDegreesStoresWhatTheWindowStores) {
  const uint32_t limit = controlOf("polygon-angle-limit").id;
  const double toolDefault = *realValue(panel(), limit);
  // The limit already starts at 180 degrees, so it is moved to 30 first; otherwise a flag that did
  // nothing would pass.
  ASSERT_TRUE(editReal(panel(), control(limit), 30) == LWXPRC_DRAW);
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(applySettings(panel(), {given("polygon-angle-limit", "180deg")}, notes, error))
      << error;
  const double fromFlag = *realValue(panel(), limit);
  // Back to 30 again, so the window's edit starts from the same value as the flag's did.
  ASSERT_TRUE(editReal(panel(), control(limit), 30) == LWXPRC_DRAW);
  ASSERT_TRUE(editReal(panel(), control(limit), 180) == LWXPRC_DRAW);
  const double fromWindow = *realValue(panel(), limit);
  // Compared exactly, not nearly: a different way of turning degrees into radians could differ in
  // the last bit and no longer equal the default.
  EXPECT_EQ(fromFlag, fromWindow);
  EXPECT_EQ(fromFlag, toolDefault);  // 180 degrees is the tool's own "no limit"
  EXPECT_TRUE(notes.empty());
}

TEST_F(SettingFlagPanelTest, ValuesAreEnteredWithThePanelsBounds) {
  struct Case {
    const char *flag;
    const char *text;
    double stored;
    bool noted;  // held to the panel's range, and said so
  };
  // The cases run in one session, each applied on top of those before it. A value past a bound is
  // stored at the bound and noted: 40 segments become 25, and 1 becomes 2.
  const Case cases[] = {
      {"grass-count", "50000", 50000, false},  // deliberately beyond the window's slider
      {"grass-count", "0", 1, true},
      {"segment-count", "40", 25, true},
      {"segment-count", "1", 2, true},
      {"blade-length", "5", 2, true},
      {"blade-length", "0", 0.1, false},  // the tool's own entry rule
      {"blade-width", "-1", 0.01, true},
      {"preview-grass-count", "80", 50, true},
      {"bend", "35%", 0.35, false},
      {"bend", "250%", 2.5, false},  // no range: any finite number
      {"crook", "6deg", 6 * (kToolPi / 180), false},
      {"shape-type", "5", 5, false},
      {"shape-type", "med resolution: w", 2, false},
      {"closed", "yes", 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + c.text);
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(applySettings(panel(), {given(c.flag, c.text)}, notes, error)) << error;
    const PanelControl &control = controlOf(c.flag);
    // Whole numbers, choices and switches are read as integers and widened, so one column of
    // expected values serves every kind.
    const double stored = valueKind(control) == ValueKind::integer
                              ? double(*integerValue(panel(), control.id))
                              : *realValue(panel(), control.id);
    // An exact comparison, which is why the 6 degree case is written as 6 * (kToolPi / 180):
    // another order of the same operations may round differently.
    EXPECT_EQ(stored, c.stored);
    // Only the range message counts as held, so a note about something else does not.
    const bool held = !notes.empty() && contains(notes.back(), "beyond the panel's range");
    EXPECT_EQ(held, c.noted) << (notes.empty() ? "" : notes.back());
  }
}

TEST_F(SettingFlagPanelTest, AChoiceOutsideItsEntriesIsRefusedAndChangesNothing) {
  const uint32_t shape = controlOf("shape-type").id;
  // The entries run from 0 to 5, so 6 is the first index past the end. It parses as a number, and
  // only the panel can refuse it.
  for (const char *text : {"6", "99", "Round"}) {
    SCOPED_TRACE(text);
    std::vector<std::string> notes;
    std::string error;
    EXPECT_FALSE(applySettings(panel(), {given("shape-type", text)}, notes, error));
    EXPECT_TRUE(contains(error, "--shape-type: no entry")) << error;
    // The error lists the entries with their indices, and this label must match the panel's own
    // spelling letter for letter.
    EXPECT_TRUE(contains(error, "5 \"Low Resoulution: -\"")) << error;
    EXPECT_EQ(*integerValue(panel(), shape), 0);
  }
}

#endif

}  // namespace
