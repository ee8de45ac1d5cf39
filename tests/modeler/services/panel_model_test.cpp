/*
 * Tests the panel model against a small fake tool that supplies values, button presses and
 * drawing. Controls are added first, then described with the tool's get and set callbacks, and a
 * flat list of hints adds labels, groups, rules, ranges and button callbacks. Reads and writes
 * then pass through the model to the tool, whose fields show what arrived. Tests that need hints
 * apply them themselves, so the others see a panel without rules or ranges.
 */
#include "services/panel_model.h"
#include "swardsmith/hint_tokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A small tool of our own: two integer values, one real, three buttons' worth of calls.
struct FakeTool {
  int32_t count = 5;
  int32_t enabled = 1;
  int32_t mode = 0;
  double length = 0.5;
  int presses = 0;
  int draws = 0;
  int destroyed = 0;
  // The last id passed to setValue. Tests reset it to 0, which is no control's id, to show that a
  // refused entry did not reach the tool.
  uint32_t lastSet = 0;
};

// The press and draw callbacks are not given the tool instance, so they find it here. SetUp points
// it at the fixture's tool and TearDown clears it.
FakeTool *gTool = nullptr;

// Hands out the address of the live field, so a test can change the tool directly and the model
// reads the new value. Ids without a value, such as the button, give null.
void *getValue(void *instance, uint32_t id) {
  auto *tool = static_cast<FakeTool *>(instance);
  switch (id) {
    case 10: return &tool->count;
    case 11: return &tool->length;
    case 12: return &tool->enabled;
    case 13: return &tool->mode;
    default: return nullptr;
  }
}

// Stores with an entry rule of its own: counts below 1 become 1.
int setValue(void *instance, uint32_t id, void *value) {
  auto *tool = static_cast<FakeTool *>(instance);
  // Recorded before the switch, so even an id the tool does not know leaves a trace.
  tool->lastSet = id;
  switch (id) {
    // The copied width must match the field: 4 bytes for the integers, 8 for the real. The limit
    // is applied after the copy, so -3 is stored as 1.
    case 10: std::memcpy(&tool->count, value, 4); tool->count = std::max(tool->count, 1); break;
    case 11: std::memcpy(&tool->length, value, 8); break;
    case 12: std::memcpy(&tool->enabled, value, 4); break;
    case 13: std::memcpy(&tool->mode, value, 4); break;
    default: return LWXPRC_NONE;
  }
  return LWXPRC_DRAW;
}

void onPress(LWXPanelID, uint32_t) { ++gTool->presses; }
void onDestroy(void *) { ++gTool->destroyed; }
// The first line ends at the size it is given, so the test can see that width and height arrive;
// the second is fixed.
void onDraw(LWXPanelID, uint32_t, LWXPDrAreaID area, int width, int height) {
  ++gTool->draws;
  panelDrawFuncs()->drawLine(area, 2, 0, 0, width, height);
  panelDrawFuncs()->drawLine(area, 3, 1, 2, 3, 4);
}

// An entry with id 0 ends the list. Control 14 appears here but not in the data list below, which
// makes it a control without a described value.
LWXPanelControl kControls[] = {
    {1, "Go", "vButton"},       {2, "", "dThumbnail"},       {10, "Count", "integer"},
    {11, "Length", "distance"}, {12, "Enabled", "iBoolean"}, {13, "Mode", "iPopChoice"},
    {14, "--hidden--", "integer"}, {0, nullptr, nullptr},
};

// The type for 11 is "float" while its control class is "distance"; the two lists need not use the
// same words.
LWXPanelDataDesc kData[] = {
    {1, "Go", "vButton"},       {2, "", "dThumbnail"},        {10, "Count", "integer"},
    {11, "Length", "float"},    {12, "Enabled", "integer"},   {13, "Mode", "iPopChoice"},
    {0, nullptr, nullptr},
};

const char *const kModes[] = {"Fine", "Coarse", nullptr};

// Every role of the encoding once; groups 100 and 101 in tab set 200.
std::vector<LWXPanelHint> allRoles() {
  // A role is followed by its own arguments, and the next role starts right after them. The first
  // enable rule targets group 100 and the second control 13, so both kinds of target are covered.
  // In the rules the first number is the controlling value.
  return {
      XPH_LABEL, 0, xpText("Fake tool"), 0,
      XPH_BUTNOTIFY, 1, xpFunc(onPress),
      XPH_DIVADD, 1, 0,
      XPH_STRLIST, 13, xpTexts(kModes), 0,
      XPH_GROUP, 100, 10, 11, 0,
      XPH_LABEL, 100, xpText("Main"), 0,
      XPH_GROUP, 101, 12, 13, 0,
      XPH_LABEL, 101, xpText("More"), 0,
      XPH_TABS, 200, 100, 101, 0,
      XPH_DESTROYNOTIFY, xpFunc(onDestroy), 0,
      XPH_ENABLEMSG_IF, 12, xpText("Switch it on."), 0, 0, 100, 0,
      XPH_ENABLEMSG_IF, 10, xpText("Count is zero."), 0, 0, 13, 0,
      XPH_MINMAXSTEP, 10, 1, 200, 1,
      XPH_DRAWAREA, 2, 0, XPDRAW_LARGE,
      XPH_DRAWFUNC, 2, xpFunc(onDraw),
      XPH_HIDE, 14, -1, 0, 0,
      XPH_END,
  };
}

class PanelModelTest : public ::testing::Test {
 protected:
  // Controls go in before the data description, which refers to them by id. No hints are applied
  // here.
  void SetUp() override {
    gTool = &tool;
    model.instance = &tool;
    addPanelControls(model, kControls);
    describePanel(model, kData, getValue, setValue);
  }
  // The tool dies with the fixture, so the pointer must not outlast the test.
  void TearDown() override { gTool = nullptr; }

  FakeTool tool;
  PanelModel model;
};

TEST_F(PanelModelTest, ReadsEveryRoleOfTheHintEncoding) {
  const std::vector<LWXPanelHint> hints = allRoles();
  std::string error;
  ASSERT_TRUE(applyPanelHints(model, hints.data(), error)) << error;
  EXPECT_EQ(model.title, "Fake tool");
  ASSERT_EQ(model.controls.size(), 7u);
  const PanelControl &go = *findControl(model, 1);
  EXPECT_EQ(go.onClick, onPress);
  EXPECT_TRUE(go.dividerAfter);
  EXPECT_EQ(findControl(model, 13)->choices, (std::vector<std::string>{"Fine", "Coarse"}));
  ASSERT_EQ(model.groups.size(), 2u);
  EXPECT_EQ(model.groups[0].label, "Main");
  EXPECT_EQ(model.groups[0].members, (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(model.groups[1].members, (std::vector<uint32_t>{12, 13}));
  ASSERT_EQ(model.tabs.size(), 1u);
  EXPECT_EQ(model.tabs[0].groups, (std::vector<uint32_t>{100, 101}));
  EXPECT_EQ(model.onDestroy, onDestroy);
  ASSERT_EQ(model.rules.size(), 2u);
  // Rules keep the order of the hint list. The target stays the group's id here; it is matched to
  // the members when a rule is looked up.
  EXPECT_EQ(model.rules[0].controller, 12u);
  EXPECT_EQ(model.rules[0].message, "Switch it on.");
  EXPECT_EQ(model.rules[0].targets, std::vector<uint32_t>{100});
  const PanelControl &count = *findControl(model, 10);
  EXPECT_TRUE(count.hasRange);
  EXPECT_EQ(count.minimum, 1);
  EXPECT_EQ(count.maximum, 200);
  EXPECT_EQ(count.step, 1);
  EXPECT_EQ(drawAreaSide(*findControl(model, 2)), kLargeDrawSide);
  EXPECT_EQ(findControl(model, 2)->onDraw, onDraw);
  EXPECT_TRUE(findControl(model, 14)->hidden);
  EXPECT_FALSE(findControl(model, 10)->hidden);
  // Controls 10 to 13 belong to groups, which leaves 1, 2 and 14. A hidden control is still
  // listed.
  EXPECT_EQ(ungroupedControls(model), (std::vector<uint32_t>{1, 2, 14}));
}

TEST_F(PanelModelTest, EnableRulesFollowTheControllingValues) {
  const std::vector<LWXPanelHint> hints = allRoles();
  std::string error;
  ASSERT_TRUE(applyPanelHints(model, hints.data(), error)) << error;
  // Both controlling values are nonzero at the start (enabled 1, count 5), so no rule applies.
  EXPECT_EQ(disablingRule(model, 10), nullptr);
  EXPECT_EQ(disablingRule(model, 13), nullptr);

  tool.enabled = 0;  // the group "Main" stands for its members
  ASSERT_NE(disablingRule(model, 10), nullptr);
  EXPECT_EQ(disablingRule(model, 10)->message, "Switch it on.");
  EXPECT_NE(disablingRule(model, 11), nullptr);
  // Control 12 is in the other group, so it stays usable and can be switched back on.
  EXPECT_EQ(disablingRule(model, 12), nullptr);
  EXPECT_EQ(disablingRule(model, 1), nullptr);  // buttons are in no rule

  // Undoes the first rule so that just the second one is at work. The count is written directly
  // because setValue would raise 0 to 1.
  tool.enabled = 1;
  tool.count = 0;
  ASSERT_NE(disablingRule(model, 13), nullptr);
  EXPECT_EQ(disablingRule(model, 13)->message, "Count is zero.");
}

TEST_F(PanelModelTest, ValuesGoThroughTheToolsDataCallbacks) {
  EXPECT_EQ(valueKind(*findControl(model, 10)), ValueKind::integer);
  EXPECT_EQ(valueKind(*findControl(model, 11)), ValueKind::real);
  EXPECT_EQ(valueKind(*findControl(model, 13)), ValueKind::integer);
  EXPECT_EQ(valueKind(*findControl(model, 1)), ValueKind::none);
  EXPECT_EQ(valueKind(*findControl(model, 14)), ValueKind::none);  // not described
  EXPECT_EQ(integerValue(model, 10), 5);
  EXPECT_EQ(realValue(model, 11), 0.5);
  // A value of the wrong kind is not converted: the real 0.5 read as an integer gives no value.
  EXPECT_EQ(integerValue(model, 11), std::nullopt);

  // Starts at -1, so a call that did not write the tool's answer would show.
  int result = -1;
  // Success means that the tool took the call, not that it kept the number: -3 goes in and 1 comes
  // out.
  ASSERT_TRUE(setIntegerValue(model, 10, -3, result));
  EXPECT_EQ(result, LWXPRC_DRAW);
  EXPECT_EQ(tool.count, 1);  // the tool's own entry rule
  ASSERT_TRUE(setRealValue(model, 11, 0.75, result));
  EXPECT_EQ(tool.length, 0.75);
  // Cleared first, so that the three refusals below can be shown to have made no call with an id.
  tool.lastSet = 0;
  EXPECT_FALSE(setRealValue(model, 10, 2.0, result));  // wrong kind: the tool is not called
  EXPECT_FALSE(setIntegerValue(model, 1, 1, result));
  EXPECT_FALSE(setIntegerValue(model, 99, 1, result));
  EXPECT_EQ(tool.lastSet, 0u);
}

TEST_F(PanelModelTest, ButtonsAndDrawnControlsCallBack) {
  const std::vector<LWXPanelHint> hints = allRoles();
  std::string error;
  ASSERT_TRUE(applyPanelHints(model, hints.data(), error)) << error;
  EXPECT_TRUE(pressButton(model, 1));
  EXPECT_EQ(tool.presses, 1);
  // A control without a click callback is refused, and the press count stays as it was.
  EXPECT_FALSE(pressButton(model, 10));

  PanelDrawing drawing;
  // The lines drawn by the callback are collected in the drawing, in the order of the calls.
  ASSERT_TRUE(drawControl(model, 2, drawing, 128, 96));
  EXPECT_EQ(tool.draws, 1);
  EXPECT_EQ(drawing.width, 128);
  ASSERT_EQ(drawing.lines.size(), 2u);
  EXPECT_EQ(drawing.lines[0].palette, 2);
  EXPECT_EQ(drawing.lines[0].x1, 128);
  EXPECT_EQ(drawing.lines[0].y1, 96);
  EXPECT_EQ(drawing.lines[1].palette, 3);
  EXPECT_EQ(drawing.lines[1].y1, 4);
  EXPECT_FALSE(drawControl(model, 10, drawing, 10, 10));
}

TEST_F(PanelModelTest, RefusesListsThatBreakTheEncoding) {
  struct Case {
    const char *name;
    std::vector<LWXPanelHint> hints;
    const char *message;
  };
  // Messages are matched as fragments. Tokens count from 0: XPH_DIVADD with its arguments takes 0
  // to 2, so the unknown 99 is token 3. Control 77 is reported in hexadecimal as 0x4d. The label
  // case has a 5 where the closing 0 belongs.
  const std::vector<Case> cases = {
      {"unknown role", {XPH_DIVADD, 1, 0, 99, 1, 2, XPH_END}, "hint an unknown role at token 3"},
      {"label without its end", {XPH_LABEL, 0, xpText("T"), 5, XPH_END}, "XPH_LABEL at token 0"},
      {"hide without -1", {XPH_HIDE, 14, 0, 0, 0, XPH_END}, "XPH_HIDE"},
      {"button of no control", {XPH_BUTNOTIFY, 77, xpFunc(onPress), XPH_END}, "no control 0x4d"},
      {"pop-up without entries", {XPH_STRLIST, 13, 0, 0, XPH_END}, "XPH_STRLIST"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, so that hints read before a fault do not carry over.
    PanelModel fresh;
    addPanelControls(fresh, kControls);
    std::string error;
    EXPECT_FALSE(applyPanelHints(fresh, c.hints.data(), error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // What came before the fault stays.
  PanelModel partial;
  addPanelControls(partial, kControls);
  // The divider is complete before the unknown 99 is met. The return value is ignored because just
  // the remaining state matters here.
  const std::vector<LWXPanelHint> hints = {XPH_DIVADD, 1, 0, 99, XPH_END};
  std::string error;
  applyPanelHints(partial, hints.data(), error);
  EXPECT_TRUE(findControl(partial, 1)->dividerAfter);
}

TEST(PanelValueTest, PercentAndAngleShowInTheirUnits) {
  // A percentage is stored as a fraction and shown times 100. The comparison allows for rounding
  // in that step, unlike the exact one for 180 degrees below.
  EXPECT_DOUBLE_EQ(shownValue(ControlKind::percent, 0.35), 35);
  EXPECT_DOUBLE_EQ(storedValue(ControlKind::percent, 35), 0.35);
  EXPECT_DOUBLE_EQ(shownValue(ControlKind::angle, kToolPi / 6), 30);
  EXPECT_DOUBLE_EQ(storedValue(ControlKind::angle, 30), kToolPi / 6);
  // The tool's pi, not the full-precision one: 180 degrees is exactly its value, and back.
  EXPECT_EQ(storedValue(ControlKind::angle, 180), kToolPi);
  EXPECT_EQ(shownValue(ControlKind::angle, kToolPi), 180);
  // These kinds have one unit, so the number passes unchanged in both directions.
  for (ControlKind kind : {ControlKind::distance, ControlKind::real, ControlKind::integer}) {
    EXPECT_EQ(shownValue(kind, 0.125), 0.125);
    EXPECT_EQ(storedValue(kind, 0.125), 0.125);
  }
}

TEST_F(PanelModelTest, TheControlClassGivesTheValueKind) {
  // A data type that disagrees with the control class does not change how the value is read.
  findControl(model, 11)->dataType = "integer";
  EXPECT_EQ(controlKind(*findControl(model, 11)), ControlKind::distance);
  EXPECT_EQ(valueKind(*findControl(model, 11)), ValueKind::real);
  EXPECT_EQ(controlKind(*findControl(model, 12)), ControlKind::boolean);
  // A boolean is held as an integer, so the integer calls read and write it.
  EXPECT_EQ(valueKind(*findControl(model, 12)), ValueKind::integer);  // data type "integer"
  EXPECT_EQ(controlKind(*findControl(model, 2)), ControlKind::thumbnail);
  EXPECT_EQ(valueKind(*findControl(model, 2)), ValueKind::none);
}

TEST_F(PanelModelTest, EntriesAreHeldToRangesAndRefusedOutsideEntries) {
  const std::vector<LWXPanelHint> hints = allRoles();
  std::string error;
  ASSERT_TRUE(applyPanelHints(model, hints.data(), error)) << error;
  using Outcome = PanelEdit::Outcome;
  // Stored is the value read back from the tool afterwards; for a refused entry that is the value
  // it had before.
  struct Case {
    const char *name;
    uint32_t id;
    int32_t value;
    RangeUse range;
    Outcome outcome;
    int32_t stored;
  };
  // A range moves an entry to the nearest limit, 500 to 200, while a choice or boolean outside its
  // entries is refused. The tool would raise -3 and 0 to 1 by itself, so it is the outcome held,
  // not the stored 1, that shows the range at work.
  const Case cases[] = {
      {"inside the range", 10, 50, RangeUse::whole, Outcome::stored, 50},
      {"above the range", 10, 500, RangeUse::whole, Outcome::held, 200},
      {"below the range", 10, -3, RangeUse::whole, Outcome::held, 1},
      {"above, maximum lifted", 10, 500, RangeUse::minimumOnly, Outcome::stored, 500},
      {"below, maximum lifted", 10, 0, RangeUse::minimumOnly, Outcome::held, 1},
      {"an entry", 13, 1, RangeUse::whole, Outcome::stored, 1},
      {"past the entries", 13, 2, RangeUse::whole, Outcome::noEntry, 0},
      {"before the entries", 13, -1, RangeUse::whole, Outcome::noEntry, 0},
      {"a boolean's 1", 12, 1, RangeUse::whole, Outcome::stored, 1},
      {"a boolean's 2", 12, 2, RangeUse::whole, Outcome::noEntry, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Refused cases expect the old value, so these two fields start from a known one. The count
    // needs no reset because its five cases all store a number.
    tool.mode = 0;
    tool.enabled = 1;
    const PanelEdit edit = enterInteger(model, c.id, c.value, c.range);
    EXPECT_EQ(edit.outcome, c.outcome);
    // An entry held to a limit still counts as accepted and carries the tool's answer; a refused
    // one reports LWXPRC_NONE.
    EXPECT_EQ(edit.result, edit.accepted() ? LWXPRC_DRAW : LWXPRC_NONE);
    EXPECT_EQ(*integerValue(model, c.id), c.stored);
  }
  tool.lastSet = 0;
  EXPECT_EQ(enterReal(model, 10, 2.0, ValueUnit::stored).outcome, Outcome::wrongKind);
  EXPECT_EQ(enterInteger(model, 11, 2).outcome, Outcome::wrongKind);
  // NaN has the right kind for this control but is no usable number, so it gives refused and not
  // wrongKind.
  EXPECT_EQ(enterReal(model, 11, std::nan(""), ValueUnit::shown).outcome, Outcome::refused);
  EXPECT_EQ(tool.lastSet, 0u);  // the tool never saw them
  EXPECT_EQ(enterReal(model, 11, 0.25, ValueUnit::shown).outcome, Outcome::stored);
  EXPECT_EQ(tool.length, 0.25);  // a distance shows as it is stored
}

TEST_F(PanelModelTest, ButtonsAreFoundByTheirCallbackAndDataName) {
  // The control exists and is described, yet it is not found as a button until the hints give it a
  // callback.
  EXPECT_EQ(findButton(model, "Go"), nullptr);  // no button callback yet
  const std::vector<LWXPanelHint> hints = allRoles();
  std::string error;
  ASSERT_TRUE(applyPanelHints(model, hints.data(), error)) << error;
  // Changes the shown label alone; the name "Go" in the data list still finds the button, and
  // "Start" does not.
  findControl(model, 1)->label = "Start";  // the text shown is not what names it
  ASSERT_NE(findButton(model, "Go"), nullptr);
  EXPECT_EQ(findButton(model, "Go")->id, 1u);
  EXPECT_EQ(findButton(model, "Start"), nullptr);
  EXPECT_EQ(findButton(model, "Count"), nullptr);  // a value, not a button
  EXPECT_EQ(findControlByDataName(model, "Count")->id, 10u);
  // The text is the label of control 14, but that control has no entry in the data list and so no
  // data name.
  EXPECT_EQ(findControlByDataName(model, "--hidden--"), nullptr);  // not described
}

}  // namespace
