/*
 * Checks how a comma-separated script becomes an ordered list of steps, without a window or a
 * module. A step is a bare word such as make, or a word, a colon and an argument, which lands in
 * the step's file for screenshot and in its text for menu, path and press. A script with a bad
 * step fails as a whole and leaves an error.
 */
#include "gui/gui_script.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiScriptTest, StepsAreReadInOrder) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parseGuiScript("make,screenshot:out/window.png,make,quit", steps, error)) << error;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].action, ScriptAction::make);
  EXPECT_EQ(steps[1].action, ScriptAction::screenshot);
  EXPECT_EQ(steps[1].file, "out/window.png");
  EXPECT_EQ(steps[2].action, ScriptAction::make);
  EXPECT_EQ(steps[3].action, ScriptAction::quit);
}

TEST(GuiScriptTest, MenuPathAndPressStepsCarryTheirText) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parseGuiScript("menu:Save as...,path:out/a b.obj,press:Quit without saving", steps,
                             error))
      << error;
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].action, ScriptAction::menu);
  EXPECT_EQ(steps[0].text, "Save as...");
  EXPECT_EQ(steps[1].action, ScriptAction::path);
  EXPECT_EQ(steps[1].text, "out/a b.obj");
  EXPECT_EQ(steps[2].action, ScriptAction::press);
  EXPECT_EQ(steps[2].text, "Quit without saving");
}

TEST(GuiScriptTest, UnknownStepsAreNamed) {
  // These cover an unknown word, a missing argument, an empty script, an empty step between commas
  // and a capital letter.
  for (const char *text : {"make,jump", "screenshot:", "", "make,,quit", "Make", "press:", "menu:"}) {
    SCOPED_TRACE(text);
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(parseGuiScript(text, steps, error));
    EXPECT_FALSE(error.empty());
  }
  std::vector<ScriptStep> steps;
  std::string error;
  parseGuiScript("make,jump", steps, error);
  EXPECT_NE(error.find("\"jump\""), std::string::npos) << error;
}

}  // namespace
