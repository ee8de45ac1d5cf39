// One statement of what each control does: the window's tooltip and the
// command line's flag help both come from the panel's help table, keyed by
// the control's data name, on the real module's panel.
#include "services/control_help.h"

#include <gtest/gtest.h>

#include "cli/setting_flags.h"
#include "modeler/gui/gui_fixture.h"

#ifdef SWARDSMITH_MODULE_PATH

namespace {

using ControlHelpTest = GuiSessionTest;

bool startsWith(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<LayoutControl> shownControls(const PanelLayout &layout) {
  std::vector<LayoutControl> controls = layout.header;
  for (const auto *groups : {&layout.tabs, &layout.sections}) {
    for (const LayoutTab &group : *groups) {
      controls.insert(controls.end(), group.controls.begin(), group.controls.end());
    }
  }
  return controls;
}

TEST_F(ControlHelpTest, EveryShownControlHasHelpAndItsTooltipStartsWithIt) {
  const std::vector<LayoutControl> controls = shownControls(state_.layout);
  ASSERT_GT(controls.size(), 20u);
  for (const LayoutControl &control : controls) {
    SCOPED_TRACE(control.label);
    const PanelControl *model = findControl(panel(), control.id);
    ASSERT_NE(model, nullptr);
    const char *help = controlHelp(model->dataName);
    ASSERT_NE(help, nullptr) << "no help for the data name \"" << model->dataName << "\"";
    EXPECT_TRUE(startsWith(controlTooltip(panel(), control), std::string(help) + "."));
  }
}

TEST_F(ControlHelpTest, EveryFlagsHelpStartsWithItsControlsHelp) {
  for (const SettingFlag &flag : settingFlags()) {
    SCOPED_TRACE(flag.name);
    const char *help = controlHelp(flag.dataName);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(startsWith(flagHelp(flag), help)) << flagHelp(flag);
  }
}

// The window adds the range it holds a value to, in the unit it shows, and
// the rule that turns a control off now.
TEST_F(ControlHelpTest, TooltipsAddTheWindowsRangeAndTheRuleThatTurnsAControlOff) {
  struct Case {
    const char *dataName;
    std::vector<std::string> said;
    std::vector<std::string> unsaid;
  };
  const std::vector<Case> cases = {
      {"Grasses", {"How many blades to grow.", "\nFrom 1 to 20000."}, {"Now off"}},
      {"Preview grasses", {"\nFrom 1 to 50."}, {"Now off"}},
      {"Closed", {"needs a template", "\n\nNow off: "}, {"From"}},
      {"Make grass", {"Grows the grass"}, {"From", "Now off"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dataName);
    const PanelControl *model = findControlByDataName(panel(), c.dataName);
    ASSERT_NE(model, nullptr);
    const std::string tooltip = controlTooltip(panel(), control(model->id));
    for (const std::string &text : c.said) {
      EXPECT_NE(tooltip.find(text), std::string::npos) << tooltip << " does not say " << text;
    }
    for (const std::string &text : c.unsaid) {
      EXPECT_EQ(tooltip.find(text), std::string::npos) << tooltip << " says " << text;
    }
  }
}

}  // namespace

#endif
