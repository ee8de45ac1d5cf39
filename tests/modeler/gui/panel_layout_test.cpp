// The panel layout read from the real module's control list, data
// description and hints, and edits made through it.
#include "gui/panel_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "modeler/gui/gui_fixture.h"

#ifdef SWARDSMITH_MODULE_PATH

namespace {

// Keeps the order of the controls, so comparing the result with a list checks the display order as
// well as which controls are there.
std::vector<uint32_t> idsOf(const std::vector<LayoutControl> &controls) {
  std::vector<uint32_t> ids;
  for (const LayoutControl &control : controls) ids.push_back(control.id);
  return ids;
}

// Gives the controls that have a divider line after them; an id at the end of a group in these
// lists means a line is drawn below that control.
std::vector<uint32_t> dividedIds(const std::vector<LayoutControl> &controls) {
  std::vector<uint32_t> ids;
  for (const LayoutControl &control : controls) {
    if (control.dividerAfter) ids.push_back(control.id);
  }
  return ids;
}

using PanelLayoutTest = GuiSessionTest;

TEST_F(PanelLayoutTest, HeaderHoldsTheButtonsTheThumbnailAndPreviewGrasses) {
  const PanelLayout &layout = state_.layout;
  EXPECT_EQ(layout.title, "Quen's Swardsmith2");
  EXPECT_EQ(idsOf(layout.header),
            (std::vector<uint32_t>{0x8001, 0x8019, 0x801a, 0x801c, 0x801b, 0x8023}));
  const ControlKind expected[] = {ControlKind::button, ControlKind::button,    ControlKind::button,
                                 ControlKind::button, ControlKind::thumbnail, ControlKind::integer};
  for (size_t i = 0; i < layout.header.size(); ++i) {
    EXPECT_EQ(layout.header[i].kind, expected[i]) << layout.header[i].label;
  }
  EXPECT_EQ(dividedIds(layout.header), (std::vector<uint32_t>{0x801a, 0x801c}));
  // The thumbnail state must point at the header's one thumbnail control, the fifth in the list
  // above.
  EXPECT_EQ(state_.thumbnail.controlId, 0x801bu);
  EXPECT_TRUE(layout.sections.empty());
}

TEST_F(PanelLayoutTest, TabsHoldTheGroupsInDisplayOrderWithTheirDividers) {
  const PanelLayout &layout = state_.layout;
  // An assertion that stops the test, because the checks below index both tabs.
  ASSERT_EQ(layout.tabs.size(), 2u);
  EXPECT_EQ(layout.tabs[0].label, "Basic");
  EXPECT_EQ(idsOf(layout.tabs[0].controls),
            (std::vector<uint32_t>{0x8024, 0x8002, 0x8003, 0x8004, 0x8005, 0x8006, 0x8009, 0x800a,
                                   0x800b, 0x800c, 0x800e, 0x8013}));
  EXPECT_EQ(dividedIds(layout.tabs[0].controls), (std::vector<uint32_t>{0x8003, 0x8006, 0x800e}));
  EXPECT_EQ(layout.tabs[1].label, "Advanced");
  EXPECT_EQ(idsOf(layout.tabs[1].controls),
            (std::vector<uint32_t>{0x8007, 0x8027, 0x8008, 0x800d, 0x800f, 0x8010, 0x8011, 0x8012,
                                   0x8014}));
  EXPECT_EQ(dividedIds(layout.tabs[1].controls), (std::vector<uint32_t>{0x8008, 0x8010, 0x8012}));
}

TEST_F(PanelLayoutTest, HiddenControlsAreNowhere) {
  // The lists are searched directly because the fixture's control() reports a failure for an id
  // that the layout lacks. Being left out of the layout does not take a control off the panel: the
  // value of 0x8018 can still be read, as the test of refused edits does.
  for (uint32_t hidden : {0x8018u, 0x8025u, 0x8026u}) {
    for (uint32_t id : idsOf(state_.layout.header)) EXPECT_NE(id, hidden);
    for (const LayoutTab &tab : state_.layout.tabs) {
      for (uint32_t id : idsOf(tab.controls)) EXPECT_NE(id, hidden);
    }
  }
}

TEST_F(PanelLayoutTest, EachControlHasItsKindBoundsAndEntries) {
  struct Case {
    uint32_t id;
    const char *label;
    ControlKind kind;
    bool bounded;
    double minimum, maximum;
  };
  // Labels are compared as the module spells them, misspellings included. Where bounded is false
  // the two zeros are only filler and are not compared. A choice is bounded by the indices of its
  // entries, so the six shapes give 0 to 5, and a boolean by 0 and 1.
  const Case cases[] = {
      {0x8002, "Grasses", ControlKind::integer, true, 1, 20000},
      {0x8003, "Segmens", ControlKind::integer, true, 2, 25},
      {0x8004, "Length", ControlKind::distance, true, 0, 2},
      {0x8005, "Width", ControlKind::distance, true, 0, 1},
      {0x8023, "Preview grasses", ControlKind::integer, true, 1, 50},
      {0x8006, "Size Variations", ControlKind::percent, false, 0, 0},
      {0x800d, "Bend variations", ControlKind::percent, false, 0, 0},
      {0x800a, "Crook", ControlKind::angle, false, 0, 0},
      {0x8010, "Limit polygon angle", ControlKind::angle, false, 0, 0},
      {0x8011, "Distribution Power", ControlKind::real, false, 0, 0},
      {0x8007, "Size Depends on polygon area", ControlKind::boolean, true, 0, 1},
      {0x8024, "Shape type", ControlKind::choice, true, 0, 5},  // its entries
      {0x8013, "Random seed", ControlKind::integer, false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const LayoutControl &shown = control(c.id);
    EXPECT_EQ(shown.label, c.label);
    EXPECT_EQ(shown.kind, c.kind);
    EXPECT_EQ(shown.bounded, c.bounded);
    if (c.bounded) {
      EXPECT_EQ(shown.minimum, c.minimum);
      EXPECT_EQ(shown.maximum, c.maximum);
    }
  }
  EXPECT_EQ(
      control(0x8024).choices,
      (std::vector<std::string>{"Standard: M", "Med Resolution: U", "Med Resolution: W",
                                "Med Resolution: V", "Low Resolution: V", "Low Resoulution: -"}));
  EXPECT_EQ(control(0x8014).choices, (std::vector<std::string>{"none", "Density", "Path"}));
}

TEST_F(PanelLayoutTest, EnableRulesDisableWithTheirMessages) {
  // Both are references into the layout held by state_, so nothing up to their last use may
  // rebuild that layout.
  const std::vector<LayoutControl> &basic = state_.layout.tabs[0].controls;
  const std::vector<LayoutControl> &advanced = state_.layout.tabs[1].controls;
  // No template in the background layer, and sizes do not follow the area.
  EXPECT_TRUE(disablingMessages(panel(), basic).empty());
  // The lists are compared whole, so a message given twice or in another order fails too.
  EXPECT_EQ(disablingMessages(panel(), advanced),
            (std::vector<std::string>{"Enable size depends on polygon area",
                                      "Need a template in background layer."}));

  // Turning on 0x8007 lifts the rule on 0x8027 at once, without a tool frame in between, and takes
  // only that rule's message off the list.
  editPanelInteger(state_, control(0x8007), 1);
  EXPECT_EQ(disablingRule(panel(), 0x8027), nullptr);
  EXPECT_EQ(disablingMessages(panel(), advanced),
            (std::vector<std::string>{"Need a template in background layer."}));

  // After the drop the Basic tab, which had nothing to report before, says why it is off, while
  // the header's controls stay free of messages.
  sendToolEvent(state_, LWT_EVENT_DROP);
  EXPECT_EQ(disablingMessages(panel(), basic),
            (std::vector<std::string>{"Tool is currently inactive."}));
  EXPECT_TRUE(disablingMessages(panel(), state_.layout.header).empty());
}

TEST_F(PanelLayoutTest, EditsAreHeldToTheBoundsAndStoredInTheToolsUnits) {
  struct Case {
    uint32_t id;
    double shown;
    double stored;
  };
  // The first number is what the user types in the unit shown, the second what the tool must hold
  // afterwards. For "Length" two limits act in turn: 5 is cut to the panel's maximum of 2, while
  // -1 is first raised to the panel's minimum of 0 and then to 0.1 by the tool.
  const Case realCases[] = {
      {0x800a, 30, kToolPi / 6},  // degrees in, radians stored
      {0x8006, 35, 0.35},                  // percent in, fraction stored
      {0x8004, 5, 2},                      // beyond "Length"'s bound
      {0x8004, -1, 0.1},                   // the bound gives 0, the tool's rule 0.1
      {0x8011, 2.5, 2.5},
  };
  for (const Case &c : realCases) {
    SCOPED_TRACE(control(c.id).label + " " + std::to_string(c.shown));
    // An edit that had to be held to a bound still counts as accepted and asks for a redraw;
    // LWXPRC_NONE is kept for edits that are refused.
    EXPECT_EQ(editReal(panel(), control(c.id), c.shown), LWXPRC_DRAW);
    // The tolerance allows for rounding in the conversion from degrees or percent.
    EXPECT_NEAR(*realValue(panel(), c.id), c.stored, 1e-12);
  }
  // "Grasses" at 0 is raised to 1 and the segments at 1 to 2, their minimums, while the unbounded
  // random seed keeps -7.
  const Case integerCases[] = {
      {0x8023, 80, 50},  // "Preview grasses": only the panel's bound holds it
      {0x8002, 0, 1},
      {0x8003, 1, 2},
      {0x8013, -7, -7},
  };
  for (const Case &c : integerCases) {
    SCOPED_TRACE(control(c.id).label + " " + std::to_string(c.shown));
    // Case holds doubles so that both tables can share it; the values here are whole numbers, so
    // the cast loses nothing.
    EXPECT_EQ(editInteger(panel(), control(c.id), static_cast<int32_t>(c.shown)), LWXPRC_DRAW);
    EXPECT_EQ(*integerValue(panel(), c.id), c.stored);
  }
}

TEST_F(PanelLayoutTest, EditsTheToolRefusesChangeNothing) {
  const double crook = *realValue(panel(), 0x800a);
  // NaN compares false with every number, so no bound could hold it and it has to be refused
  // outright. The exact comparison after it shows that the old value was not touched.
  EXPECT_EQ(editReal(panel(), control(0x800a), std::nan("")), LWXPRC_NONE);
  EXPECT_EQ(*realValue(panel(), 0x800a), crook);
  // The layout has no entry for this hidden control, so one is built by hand with just the id and
  // kind. The refused edit asks for 0, and the value must still be 1.
  LayoutControl hidden;
  hidden.id = 0x8018;
  hidden.kind = ControlKind::integer;
  EXPECT_EQ(editInteger(panel(), hidden, 0), LWXPRC_NONE);
  EXPECT_EQ(*integerValue(panel(), 0x8018), 1);
  // The kind of the control has to match the edit function: a real edit on an integer control is
  // refused even though 3.0 is a whole number within its bounds.
  EXPECT_EQ(editReal(panel(), control(0x8002), 3.0), LWXPRC_NONE);  // an integer control
}

}  // namespace

#endif
