// The window's script (`--script make,screenshot:FILE.png,quit`): steps that
// the window carries out one after another, a few frames apart, as if the
// user had done them. It lets a test or a documentation run drive the window
// without a person at it.
#pragma once

#include <string>
#include <vector>

// Frames drawn before the first step and after each, so that a step's
// result (a build, the preview it asks for) is on the screen before the next.
inline constexpr int kFramesBetweenScriptSteps = 3;
// Frames a `press` step waits for its button to be drawn before it fails.
inline constexpr int kFramesForAPress = 60;

enum class ScriptAction {
  make,        // press "Make grass" and wait for the grass
  screenshot,  // save the window as a PNG file
  menu,        // choose the File menu's entry of that label
  path,        // type the text as the open file dialog's name
  press,       // press the button of that label: the dialog's, else the panel's
  hover,       // rest the mouse on the panel control of that label
  quit,        // close the window at once, asking nothing
};

struct ScriptStep {
  ScriptAction action = ScriptAction::quit;
  std::string file;  // screenshot only
  std::string text;  // menu, path, press and hover: the label or the name
};

// Steps separated by commas. False with a message naming the step that is
// not understood.
bool parseGuiScript(const std::string &text, std::vector<ScriptStep> &steps, std::string &error);
