/*
 * Splits the script's text at commas and turns each piece into a ScriptStep, stopping at the first
 * piece it cannot read. Pieces are matched exactly, with no trimming and no escape for a comma, so
 * a label or file name cannot contain one.
 */
#include "gui/gui_script.h"

#include <sstream>

namespace {

constexpr char kScreenshotPrefix[] = "screenshot:";

struct TextStep {
  const char *prefix;
  ScriptAction action;
};

const TextStep kTextSteps[] = {
    {"menu:", ScriptAction::menu},
    {"path:", ScriptAction::path},
    {"press:", ScriptAction::press},
    {"hover:", ScriptAction::hover},
};

// Needs text after the prefix as well, so a bare `press:` is refused.
bool startsWith(const std::string &text, const std::string &prefix) {
  return text.rfind(prefix, 0) == 0 && text.size() > prefix.size();
}

bool parseStep(const std::string &text, ScriptStep &step, std::string &error) {
  if (text == "make") {
    step = {ScriptAction::make, "", ""};
    return true;
  }
  if (text == "quit") {
    step = {ScriptAction::quit, "", ""};
    return true;
  }
  const std::string prefix = kScreenshotPrefix;
  if (startsWith(text, prefix)) {
    step = {ScriptAction::screenshot, text.substr(prefix.size()), ""};
    return true;
  }
  for (const TextStep &kind : kTextSteps) {
    if (!startsWith(text, kind.prefix)) continue;
    step = {kind.action, "", text.substr(std::string(kind.prefix).size())};
    return true;
  }
  error = "script step \"" + text +
          "\" is not one of make, screenshot:FILE.png, menu:LABEL, path:FILE, press:LABEL, hover:LABEL, quit";
  return false;
}

}  // namespace

// `make,,quit` fails on its empty middle piece, while `make,` is accepted because getline yields
// nothing after a final comma. On failure steps may hold those already read.
bool parseGuiScript(const std::string &text, std::vector<ScriptStep> &steps, std::string &error) {
  steps.clear();
  std::stringstream in(text);
  std::string item;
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
