/*
 * Tests the tool panel from two sides: its data functions, which read and edit a settings record
 * by control id, and its creation, which hands the host controls, hints and data descriptions.
 * Data tests call the functions on a record owned by the test. Creation tests make a panel through
 * fakes, then compare what the fakes recorded with expected tables, or call the recorded callbacks
 * as the host would. Tests that change which services exist must subscribe the preset shelf again
 * before acting, because the fixture has already looked the services up.
 */
#include "ui/tool_panel.h"
#include "swardsmith/hint_tokens.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "blade/blade_outline.h"
#include "ui/panel_preview.h"
#include "ui_test_fixture.h"

namespace {

class ToolPanelTest : public UiTest {
 protected:
  // The panel's data functions on a tool record of plain values.
  int setInt(uint32_t id, int32_t value) { return panelDataSet(&settings, id, &value); }
  // The value goes in by address with no type beside it, so the helper has to match the field
  // behind the id: this one for double fields such as 0x8004, setInt for int32_t fields such as
  // 0x8002.
  int setDouble(uint32_t id, double value) { return panelDataSet(&settings, id, &value); }
  // The host makes the panel of a tool started on a scene with two weight maps.
  LWXPanelID createWithWeightMaps() {
    // The names have to be in place before the restart so that the panel made after it can offer
    // them; the density pop-up then reads "none", "moss", "clover".
    host.setWeightMapNames({"moss", "clover"});
    restart();
    return makePanel();
  }

  // Separate from the record behind instance(), so edits here never reach the panel the host
  // holds. GoogleTest builds a new fixture object for each test, so every test begins with default
  // values.
  GrassSettings settings = makeDefaultSettings();
};

// ---------------------------------------------------------------- data set

struct EntryCase {
  const char *label;
  uint32_t id;
  // The held type chooses the branch in the test loop: 0 is an int32_t entry and 0.0 a double one.
  // Both variants of a case must hold the same type, or std::get throws on the stored value.
  std::variant<int32_t, double> entered;
  std::variant<int32_t, double> stored;
};

// Covers limits at, below and above their edges. Grasses turns -7 into 1 but keeps 250, and Shape
// is held at both ends, 0.0 becoming 0.02 and 1.0 becoming 0.98. Preview grasses keeps 80 although
// its range hint ends at 50, so a hinted range is no limit on what the data function stores.
TEST_F(ToolPanelTest, EntryRulesStoreTheRuledValueAndAskForABuildAndARedraw) {
  const EntryCase cases[] = {
      {"Grasses", 0x8002, 0, 1},
      {"Grasses", 0x8002, -7, 1},
      {"Grasses", 0x8002, 250, 250},
      {"Segmens", 0x8003, 1, 2},
      {"Segmens", 0x8003, 2, 2},
      {"Length", 0x8004, -1.0, 0.1},
      {"Length", 0x8004, 0.0, 0.1},
      {"Length", 0x8004, 0.5, 0.5},
      {"Width", 0x8005, 0.0, 0.01},
      {"Width", 0x8005, 0.02, 0.02},
      {"Shape", 0x8009, 1.0, 0.98},
      {"Shape", 0x8009, 0.0, 0.02},
      {"Shape", 0x8009, 0.98, 0.98},
      {"Shape", 0x8009, 0.3, 0.3},
      {"Preview grasses", 0x8023, 80, 80},
      {"Crook", 0x800a, -0.5, -0.5},
      {"Random seed", 0x8013, 0, 0},
      {"Density map", 0x8014, 2, 2},
      {"Size Depends on polygon area", 0x8007, 1, 1},
      {"Shape type", 0x8024, 5, 5},
      {"Bend variations", 0x800d, 0.5, 0.5},
  };
  for (const EntryCase &c : cases) {
    SCOPED_TRACE(c.label);
    // Both flags are cleared for each case; otherwise a 1 left by the previous entry would satisfy
    // the checks at the end of the loop.
    settings.testCode = 0;
    settings.redrawNeeded = 0;
    // The address is taken before the edit and read after it, which also shows that get and set
    // work on the same storage.
    void *field = panelDataGet(&settings, c.id);
    ASSERT_NE(field, nullptr);
    if (std::holds_alternative<int32_t>(c.entered)) {
      int32_t entered = std::get<int32_t>(c.entered);
      EXPECT_EQ(panelDataSet(&settings, c.id, &entered), LWXPRC_DRAW);
      EXPECT_EQ(*static_cast<int32_t *>(field), std::get<int32_t>(c.stored));
    } else {
      double entered = std::get<double>(c.entered);
      EXPECT_EQ(panelDataSet(&settings, c.id, &entered), LWXPRC_DRAW);
      // The comparison is exact, so a limited value must equal the literal in the table, not
      // merely come close to it.
      EXPECT_EQ(*static_cast<double *>(field), std::get<double>(c.stored));
    }
    EXPECT_EQ(settings.testCode, 1);
    EXPECT_EQ(settings.redrawNeeded, 1);
  }
}

// The setter must not skip an entry equal to the current value: entering the present grass count
// again still returns LWXPRC_DRAW and raises both flags.
TEST_F(ToolPanelTest, AnEditThatLeavesTheValueAsItWasStillAsksForABuild) {
  EXPECT_EQ(setInt(0x8002, settings.grassCount), LWXPRC_DRAW);
  EXPECT_EQ(settings.testCode, 1);
  EXPECT_EQ(settings.redrawNeeded, 1);
}

TEST_F(ToolPanelTest, HiddenStateAndControlsWithoutAFieldRefuseEveryEdit) {
  // The edits below all enter 0, so a count of 3 makes a wrongly accepted write to 0x8025 visible.
  settings.bgPolyCount = 3;
  // Comparing the whole record also covers testCode and redrawNeeded, so a refused edit may not
  // ask for a build or a redraw either.
  const GrassSettings before = settings;
  // The ids mix the three hidden values, the buttons, the thumbnail, the two groups and their
  // tabs, and numbers that no control in the expected lists uses, such as 0x8015 and 0.
  for (uint32_t id : {0x8018u, 0x8025u, 0x8026u, 0x8001u, 0x8019u, 0x801au, 0x801bu, 0x801cu,
                      0x801fu, 0x8020u, 0x8022u, 0x8000u, 0x8015u, 0x8028u, 0u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(setInt(id, 0), LWXPRC_NONE);
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof before), 0);
  }
}

TEST_F(ToolPanelTest, HiddenStateIsReadableForTheEnableRules) {
  settings.bgPolyCount = 4;
  settings.noBgPolys = 0;
  // The addresses are compared, not the values: the getter must point into the record itself, so a
  // later read sees the current state.
  EXPECT_EQ(panelDataGet(&settings, 0x8018), &settings.active);
  EXPECT_EQ(panelDataGet(&settings, 0x8025), &settings.bgPolyCount);
  EXPECT_EQ(panelDataGet(&settings, 0x8026), &settings.noBgPolys);
  for (uint32_t id : {0x8001u, 0x801bu, 0x801fu, 0x8022u, 0x9000u}) {
    EXPECT_EQ(panelDataGet(&settings, id), nullptr) << id;
  }
  EXPECT_EQ(panelDataGet(nullptr, 0x8002), nullptr);
}

// A length, angle or fraction that is not a number would reach every blade.
TEST_F(ToolPanelTest, NonFiniteEntriesAreRefused) {
  const GrassSettings before = settings;
  // NaN compares false with every limit, so clamping alone would not catch it. Infinity is refused
  // too instead of being limited: for Shape it is not stored as 0.98.
  for (double entered :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    for (uint32_t id : {0x8004u, 0x8009u, 0x800au, 0x8010u}) {
      EXPECT_EQ(setDouble(id, entered), LWXPRC_NONE);
    }
  }
  // One comparison after the loops covers all twelve attempts, since any accepted entry would
  // leave its mark in the record.
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof before), 0);
  // A missing value is refused for an int32_t field as well, before anything is read through the
  // pointer.
  EXPECT_EQ(panelDataSet(&settings, 0x8002, nullptr), LWXPRC_NONE);
}

// ---------------------------------------------------------------- buttons

TEST_F(ToolPanelTest, MakeGrassRequestsAMakePass) {
  // Unlike an edit, which raises testCode and redrawNeeded together, a make request raises
  // testCode with makeRequested and leaves the redraw flag alone.
  requestMake(settings);
  EXPECT_EQ(settings.makeRequested, 1);
  EXPECT_EQ(settings.testCode, 1);
  EXPECT_EQ(settings.redrawNeeded, 0);

  // The button asks the host for a build call and no redraw.
  local.end(instance(), 1);  // the host's request is served
  // Both states must be idle before the click; otherwise LWT_TEST_UPDATE could stem from an
  // earlier request and not from the button.
  ASSERT_EQ(test(), LWT_TEST_NOTHING);
  ASSERT_EQ(dirty(), 0);
  onMakeGrass(nullptr, 0x801c);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
  EXPECT_EQ(dirty(), 0);
}

TEST_F(ToolPanelTest, AboutShowsACreditAndAHomePage) {
  onAbout(nullptr, 0x8001);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "info: Swardsmith2 grass tool by the Swardsmith developers | "
            "Home page: https://swardsmith.example.org");
}

TEST_F(ToolPanelTest, AboutWithoutTheMessageServiceDoesNothing) {
  host.removeService(LWMESSAGEFUNCS_SERVICE);
  // Removing the service is not enough, because the fixture's first subscription already looked it
  // up. Subscribing again repeats the lookup, and 0 instead of 1 confirms that a service is
  // missing.
  ASSERT_EQ(subscribePresetShelf(RecordingHost::globalFunc()), 0);
  onAbout(nullptr, 0x8001);
  EXPECT_TRUE(host.messages.empty());
}

// ---------------------------------------------------------------- creation

TEST_F(ToolPanelTest, CreatesAViewPanelThenHintsThenDescribes) {
  const LWXPanelID panel = makePanel();
  ASSERT_NE(panel, nullptr);
  // The fixture clears the trace at the end of its set-up, so these three steps come from
  // makePanel() alone and their order is fixed.
  EXPECT_EQ(fakes.trace,
            (std::vector<std::string>{"panel.create", "panel.hint", "panel.describe"}));
  EXPECT_EQ(panelRefreshedByALoad(), panel);
  EXPECT_EQ(fakes.panelType, 1);
  EXPECT_EQ(fakes.hintTarget, 0u);
  EXPECT_FALSE(fakes.hintsMalformed);
  // The described data callbacks read and edit the record the host holds.
  ASSERT_NE(fakes.dataGet, nullptr);
  ASSERT_NE(fakes.dataSet, nullptr);
  // Reads through the described callback with the host's instance, which ties the panel to the
  // live record and not to a copy taken at creation.
  EXPECT_EQ(*static_cast<const int32_t *>(fakes.dataGet(instance(), kIdGrasses)),
            intValue(kIdGrasses));
  int32_t grasses = 42;
  EXPECT_EQ(fakes.dataSet(instance(), kIdGrasses, &grasses), LWXPRC_DRAW);
  EXPECT_EQ(intValue(kIdGrasses), 42);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);
}

// What the host calls from the panel's hints: each button's notice, the
// thumbnail's draw function and the destroy notice do what the control says.
TEST_F(ToolPanelTest, TheHintedCallbacksDoWhatTheirControlsSay) {
  ASSERT_NE(makePanel(), nullptr);
  // Finds the callback hinted for one control: the first hint with this role whose first value is
  // the control id, with the function as its second value. For example, XPH_BUTNOTIFY with
  // kIdAbout gives the About handler.
  const auto hinted = [&](LWXPanelHint role, uint32_t cid) -> LWXPanelHint {
    for (const RecordedHint &hint : fakes.hints) {
      if (hint.role == role && hint.values.size() >= 2 && hint.values[0] == LWXPanelHint{cid})
        return hint.values[1];
    }
    ADD_FAILURE() << "no hint " << role << " for " << cid;
    return 0;
  };
  const auto button = [&](uint32_t cid) {
    // Hint values are integers wide enough for a pointer, so a callback has to be cast back to its
    // exact function type before it is called.
    return reinterpret_cast<LWXPanelBtnClickFunc *>(hinted(XPH_BUTNOTIFY, cid));
  };

  button(kIdAbout)(nullptr, kIdAbout);
  ASSERT_EQ(host.messages.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this checks that the
  // message begins with the credit and leaves the rest open.
  EXPECT_EQ(host.messages[0].rfind("info: " + std::string(kAboutCredit), 0), 0u);

  // Ending and restarting the tool serves the pending request, so the LWT_TEST_UPDATE after the
  // click can be credited to the button.
  local.end(instance(), 1);
  tool.start(instance(), nullptr);
  ASSERT_EQ(test(), LWT_TEST_NOTHING);
  button(kIdMakeGrass)(nullptr, kIdMakeGrass);
  EXPECT_EQ(test(), LWT_TEST_UPDATE);

  button(kIdPresets)(nullptr, kIdPresets);
  EXPECT_TRUE(fakes.windowOpen[shelfClient()]);
  button(kIdAddPreset)(nullptr, kIdAddPreset);
  EXPECT_EQ(fakes.presets.size(), 1u);

  // Lines recorded by earlier steps are dropped, so whatever is found afterwards was drawn by the
  // thumbnail callback.
  fakes.drawnLines.clear();
  reinterpret_cast<LWXPanelDrawFunc *>(hinted(XPH_DRAWFUNC, kIdThumbnail))(nullptr, kIdThumbnail,
                                                                          nullptr, 64, 64);
  EXPECT_FALSE(fakes.drawnLines.empty());

  LWXPanelHint destroyed = 0;
  // The destroy notice belongs to no control, so its function is the first value of the hint and
  // the lookup by control id above cannot find it.
  for (const RecordedHint &hint : fakes.hints) {
    if (hint.role == XPH_DESTROYNOTIFY && !hint.values.empty()) destroyed = hint.values[0];
  }
  ASSERT_NE(destroyed, 0);
  // The client id is kept before the notice runs, so the check does not depend on what
  // shelfClient() reports after the shelf has been unsubscribed.
  const LWShelfCltID client = shelfClient();
  reinterpret_cast<LWXPanelDestroyNotifyFunc *>(destroyed)(nullptr);
  EXPECT_EQ(fakes.unsubscribed, std::vector<LWShelfCltID>{client});
}

TEST_F(ToolPanelTest, EveryCreationMakesANewPanel) {
  const LWXPanelID first = makePanel();
  const LWXPanelID second = makePanel();
  EXPECT_NE(first, second);
  // A preset load refreshes the panel made last, so the newer panel takes the place of the older
  // one.
  EXPECT_EQ(panelRefreshedByALoad(), second);
}

TEST_F(ToolPanelTest, APanelTheHostCannotMakeIsNone) {
  fakes.refusePanels = true;
  EXPECT_EQ(makePanel(), nullptr);
  // The attempt is traced, but no hints or description may follow, since there is no panel to give
  // them to.
  EXPECT_EQ(fakes.trace, std::vector<std::string>{"panel.create"});
  EXPECT_EQ(panelRefreshedByALoad(), nullptr);
}

TEST_F(ToolPanelTest, WithoutThePanelServiceThereIsNoPanel) {
  host.removeService(LWXPANEL_SERVICE);
  ASSERT_EQ(subscribePresetShelf(RecordingHost::globalFunc()), 0);
  // Subscribing again may add entries of its own; with the trace cleared, its staying empty shows
  // that creation is not even attempted.
  fakes.trace.clear();
  EXPECT_EQ(makePanel(), nullptr);
  EXPECT_TRUE(fakes.trace.empty());
}

// One row shape serves two tables: type is the control class in the first and the data type in the
// second.
struct ListEntry {
  uint32_t id;
  const char *text;
  const char *type;
};

const ListEntry kExpectedControls[] = {
    {0x8001, "About", "vButton"},
    {0x8019, "Presets", "vButton"},
    {0x801a, "Add preset", "vButton"},
    {0x801c, "Make grass", "vButton"},
    {0x801b, "", "dThumbnail"},
    {0x8024, "Shape type", "iPopChoice"},
    {0x8002, "Grasses", "integer"},
    {0x8003, "Segmens", "integer"},
    {0x8004, "Length", "distance"},
    {0x8005, "Width", "distance"},
    {0x8006, "Size Variations", "percent"},
    {0x8007, "Size Depends on polygon area", "iBoolean"},
    {0x8027, "Dependence power", "percent"},
    {0x8008, "Closed", "iBoolean"},
    {0x8009, "Shape", "percent"},
    {0x800a, "Crook", "angle"},
    {0x800b, "Grow power", "percent"},
    {0x800c, "Bend", "percent"},
    {0x800d, "Bend variations", "percent"},
    {0x800e, "Curling", "percent"},
    {0x800f, "Curling variations", "percent"},
    {0x8010, "Limit polygon angle", "angle"},
    {0x8011, "Distribution Power", "float"},
    {0x8012, "Iterations", "integer"},
    {0x8013, "Random seed", "integer"},
    {0x8014, "Density map", "iPopChoice"},
    {0x8018, "--hidden--", "integer"},
    {0x8025, "--hidden--", "integer"},
    {0x8026, "--hidden--", "integer"},
    {0x8023, "Preview grasses", "integer"},
};

// Holds the same ids in the same order as the control table, but with storage types: distance,
// percent and angle controls become "float", and iBoolean becomes "integer". The two pop-ups
// differ, as Shape type stays "iPopChoice" while Density map is described as "integer".
const ListEntry kExpectedData[] = {
    {0x8001, "About", "vButton"},
    {0x8019, "Presets", "vButton"},
    {0x801a, "Add preset", "vButton"},
    {0x801c, "Make grass", "vButton"},
    {0x801b, "", "dThumbnail"},
    {0x8024, "Shape type", "iPopChoice"},
    {0x8002, "Grasses", "integer"},
    {0x8003, "Segmens", "integer"},
    {0x8004, "Length", "float"},
    {0x8005, "Width", "float"},
    {0x8006, "Size Variations", "float"},
    {0x8007, "Size Depends on polygon area", "integer"},
    {0x8027, "Dependence power", "float"},
    {0x8008, "Closed", "integer"},
    {0x8009, "Shape", "float"},
    {0x800a, "Crook", "float"},
    {0x800b, "Grow power", "float"},
    {0x800c, "Bend", "float"},
    {0x800d, "Bentd variations", "float"},
    {0x800e, "Curling", "float"},
    {0x800f, "Curling variations", "float"},
    {0x8010, "Limit polygon angle", "float"},
    {0x8011, "Distribution Power", "float"},
    {0x8012, "Iterations", "integer"},
    {0x8013, "Random seed", "integer"},
    {0x8014, "Density map", "integer"},
    {0x8018, "--hidden--", "integer"},
    {0x8025, "--hidden--", "integer"},
    {0x8026, "--hidden--", "integer"},
    {0x8023, "Preview grasses", "integer"},
};

TEST_F(ToolPanelTest, ControlListInOrder) {
  makePanel();
  // A different count stops the test here, before the loop could index past the end of the
  // expected table.
  ASSERT_EQ(fakes.controls.size(), std::size(kExpectedControls));
  for (size_t i = 0; i < fakes.controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fakes.controls[i].cid, kExpectedControls[i].id);
    EXPECT_EQ(fakes.controls[i].label, kExpectedControls[i].text);
    EXPECT_EQ(fakes.controls[i].ctrlclass, kExpectedControls[i].type);
  }
}

TEST_F(ToolPanelTest, DataDescriptionInOrder) {
  makePanel();
  ASSERT_EQ(fakes.dataDescription.size(), std::size(kExpectedData));
  for (size_t i = 0; i < fakes.dataDescription.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fakes.dataDescription[i].vid, kExpectedData[i].id);
    EXPECT_EQ(fakes.dataDescription[i].name, kExpectedData[i].text);
    EXPECT_EQ(fakes.dataDescription[i].datatype, kExpectedData[i].type);
  }
}

// Every described value reads back as the field the data type promises.
TEST_F(ToolPanelTest, DescribedValuesHaveFieldsOfTheirDataType) {
  makePanel();
  for (const RecordedDataDesc &d : fakes.dataDescription) {
    SCOPED_TRACE(d.vid);
    // The lookup offers an int and a double pointer, and the data type says which one must be set.
    // "iPopChoice" counts as an int because the chosen entry is stored as a number; buttons and
    // the thumbnail must have neither.
    const SettingField field = fieldForControl(settings, d.vid);
    if (d.datatype == "float") {
      EXPECT_NE(field.doubleField, nullptr);
    } else if (d.datatype == "integer" || d.datatype == "iPopChoice") {
      EXPECT_NE(field.intField, nullptr);
    } else {
      EXPECT_FALSE(field.exists());
    }
  }
}

// An expected hint token: a number, a text, a particular text list or a function.
struct Token {
  // The kind decides how a value is compared: number and textList by the raw value, text and
  // entries by the characters behind the pointer, and function only by not being null.
  enum Kind { number, text, textList, entries, function } kind;
  intptr_t value = 0;
  std::string chars;
  std::vector<std::string> texts;  // a text list's entries
};
Token N(intptr_t v) { return {Token::number, v, {}, {}}; }
Token T(const char *s) { return {Token::text, 0, s, {}}; }
// Matches by address, so the hint has to carry this very array; a copy with equal strings would
// fail.
Token L(const char *const *list) { return {Token::textList, xpTexts(list), {}, {}}; }
// Matches by content, for lists built at run time, such as the weight map names, whose address a
// test cannot know beforehand.
Token E(std::vector<std::string> entries) { return {Token::entries, 0, {}, std::move(entries)}; }
// A function the host calls back; what each does is the subject of its own test.
Token F() { return {Token::function, 0, {}, {}}; }

struct ExpectedHint {
  LWXPanelHint role;
  std::vector<Token> values;
};

// The ASSERT checks leave only this helper, so after a mismatch the caller still goes on to
// compare the next hint.
void expectHint(const RecordedHint &actual, const ExpectedHint &expected) {
  EXPECT_EQ(actual.role, expected.role);
  ASSERT_EQ(actual.values.size(), expected.values.size());
  for (size_t i = 0; i < actual.values.size(); ++i) {
    SCOPED_TRACE(i);
    const Token &want = expected.values[i];
    if (want.kind == Token::text) {
      // A null pointer must stop the comparison here, because building a std::string from it is
      // undefined.
      ASSERT_NE(actual.values[i], 0);
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(actual.values[i])), want.chars);
    } else if (want.kind == Token::function) {
      EXPECT_NE(actual.values[i], 0);
    } else if (want.kind == Token::entries) {
      ASSERT_NE(actual.values[i], 0);
      std::vector<std::string> got;
      // The list carries no length; its end is a null entry.
      for (auto list = reinterpret_cast<const char *const *>(actual.values[i]); *list; ++list) {
        got.push_back(*list);
      }
      EXPECT_EQ(got, want.texts);
    } else {
      EXPECT_EQ(actual.values[i], want.value);
    }
  }
}

TEST_F(ToolPanelTest, TheThirtyFiveHintsInOrder) {
  createWithWeightMaps();
  // The zeros that close id lists are part of the expected values: the tabs hint is 0x8022, the
  // two group ids, then 0. An enable hint names the value it watches, the message, two zeros and
  // then the controls it governs, so 0x8007 governs 0x8027. Positions matter beyond this test,
  // since the pop-up tests read the sixth and seventh hints by index.
  const ExpectedHint expected[] = {
      {XPH_LABEL, {N(0), T("Quen's Swardsmith2"), N(0)}},
      {XPH_BUTNOTIFY, {N(0x8001), F()}},
      {XPH_BUTNOTIFY, {N(0x801c), F()}},
      {XPH_DIVADD, {N(0x801c), N(0)}},
      {XPH_DIVADD, {N(0x801a), N(0)}},
      {XPH_STRLIST, {N(0x8014), E({"none", "moss", "clover"}), N(0)}},
      {XPH_STRLIST, {N(0x8024), L(kShapeTypeNames), N(0)}},
      {XPH_GROUP,
       {N(0x801f), N(0x8024), N(0x8002), N(0x8003), N(0x8004), N(0x8005), N(0x8006), N(0x8009),
        N(0x800a), N(0x800b), N(0x800c), N(0x800e), N(0x8013), N(0)}},
      {XPH_LABEL, {N(0x801f), T("Basic"), N(0)}},
      {XPH_DIVADD, {N(0x8003), N(0)}},
      {XPH_DIVADD, {N(0x8006), N(0)}},
      {XPH_DIVADD, {N(0x800e), N(0)}},
      {XPH_GROUP,
       {N(0x8020), N(0x8007), N(0x8027), N(0x8008), N(0x800d), N(0x800f), N(0x8010), N(0x8011),
        N(0x8012), N(0x8014), N(0)}},
      {XPH_LABEL, {N(0x8020), T("Advanced"), N(0)}},
      {XPH_DIVADD, {N(0x8008), N(0)}},
      {XPH_DIVADD, {N(0x8010), N(0)}},
      {XPH_DIVADD, {N(0x8012), N(0)}},
      {XPH_TABS, {N(0x8022), N(0x801f), N(0x8020), N(0)}},
      {XPH_BUTNOTIFY, {N(0x8019), F()}},
      {XPH_BUTNOTIFY, {N(0x801a), F()}},
      {XPH_DESTROYNOTIFY, {F(), N(0)}},
      {XPH_ENABLEMSG_IF,
       {N(0x8018), T("Tool is currently inactive."), N(0), N(0), N(0x801f), N(0x8020), N(0)}},
      {XPH_ENABLEMSG_IF,
       {N(0x8025), T("Need a template in background layer."), N(0), N(0), N(0x8008), N(0)}},
      {XPH_ENABLEMSG_IF,
       {N(0x8026), T("There is a template in background layer."), N(0), N(0), N(0x8024), N(0x8005),
        N(0)}},
      {XPH_ENABLEMSG_IF,
       {N(0x8007), T("Enable size depends on polygon area"), N(0), N(0), N(0x8027), N(0)}},
      {XPH_MINMAXSTEP, {N(0x8002), N(1), N(20000), N(1)}},
      {XPH_MINMAXSTEP, {N(0x8003), N(2), N(25), N(1)}},
      {XPH_MINMAXSTEP, {N(0x8004), N(0), N(2), N(1)}},
      {XPH_MINMAXSTEP, {N(0x8005), N(0), N(1), N(1)}},
      {XPH_MINMAXSTEP, {N(0x8023), N(1), N(50), N(1)}},
      {XPH_DRAWAREA, {N(0x801b), N(0), N(0x100000)}},
      {XPH_DRAWFUNC, {N(0x801b), F()}},
      {XPH_HIDE, {N(0x8018), N(-1), N(0), N(0)}},
      {XPH_HIDE, {N(0x8025), N(-1), N(0), N(0)}},
      {XPH_HIDE, {N(0x8026), N(-1), N(0), N(0)}},
  };
  // A malformed hint stream or a wrong count ends the test before any hint is indexed.
  ASSERT_FALSE(fakes.hintsMalformed);
  ASSERT_EQ(fakes.hints.size(), 35u);
  for (size_t i = 0; i < 35; ++i) {
    // The trace counts from 1, so a failure reported for "hint 6" concerns index 5.
    SCOPED_TRACE("hint " + std::to_string(i + 1));
    expectHint(fakes.hints[i], expected[i]);
  }
}

TEST_F(ToolPanelTest, PopUpEntriesAreTheWeightMapsAndTheSixShapeTypes) {
  createWithWeightMaps();
  const auto entries = [](LWXPanelHint token) {
    std::vector<std::string> texts;
    for (auto list = reinterpret_cast<const char *const *>(token); *list; ++list) {
      texts.push_back(*list);
    }
    return texts;
  };
  EXPECT_EQ(entries(fakes.hints[5].values[1]),
            (std::vector<std::string>{"none", "moss", "clover"}));
  // The hint order test compares this list by address only; here its wording and order are pinned
  // down.
  EXPECT_EQ(
      entries(fakes.hints[6].values[1]),
      (std::vector<std::string>{"Standard: M", "Med Resolution: U", "Med Resolution: W",
                                "Med Resolution: V", "Low Resolution: V", "Low Resoulution: -"}));
}

TEST_F(ToolPanelTest, WithoutWeightMapChoicesTheDensityPopUpOffersNone) {
  const PanelHandlers handlers{};
  // Null stands for having no weight map choices, and the panel must still be made. Empty handlers
  // are enough because no callback is called here.
  ASSERT_NE(makeToolPanel(fakes.panelFuncs, handlers, nullptr), nullptr);
  const auto *list = reinterpret_cast<const char *const *>(fakes.hints[5].values[1]);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list[0], "none");
  // The null after "none" is checked because readers of the list walk on until they meet it.
  EXPECT_EQ(list[1], nullptr);
}

}  // namespace
