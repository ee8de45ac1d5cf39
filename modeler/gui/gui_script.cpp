/*
 * Splits the script text at commas and turns each item into a step, stopping at the first one it
 * cannot read.
 */
#include "gui/gui_script.h"

#include <sstream>

namespace {

constexpr char kScreenshotPrefix[] = "screenshot:";

bool parseStep(const std::string &text, ScriptStep &step, std::string &error) {
  if (text == "make") {
    step = {ScriptAction::make, ""};
    return true;
  }
  if (text == "quit") {
    step = {ScriptAction::quit, ""};
    return true;
  }
  const std::string prefix = kScreenshotPrefix;
  // A bare "screenshot:" has no file name and falls through to the error.
  if (text.rfind(prefix, 0) == 0 && text.size() > prefix.size()) {
    step = {ScriptAction::screenshot, text.substr(prefix.size())};
    return true;
  }
  error = "script step \"" + text + "\" is not one of make, screenshot:FILE.png, quit";
  return false;
}

}  // namespace

bool parseGuiScript(const std::string &text, std::vector<ScriptStep> &steps, std::string &error) {
  steps.clear();
  std::stringstream in(text);
  std::string item;
  // An empty item between commas is an error, but getline yields nothing after a trailing comma,
  // so "make," is one step.
  while (std::getline(in, item, ',')) {
    ScriptStep step;
    if (!parseStep(item, step, error)) return false;
    steps.push_back(step);
  }
  if (steps.empty()) {
    error = "the script has no steps";
    return false;
  }
  return true;
}
