/*
 * Turns a panel model into the plain lists the window draws and into the texts shown with them.
 * Building the layout copies labels, kinds, bounds and choices out of the model once, while edits,
 * disabling rules and help are looked up in the model again by control id at each call. A layout
 * therefore holds no current values, and its ids have to be used with the model they came from.
 */
#include "gui/panel_layout.h"

#include <algorithm>
#include <cstdio>

#include "services/control_help.h"

namespace {

LayoutControl layoutControl(const PanelControl &control) {
  LayoutControl shown;
  shown.id = control.id;
  shown.label = control.label;
  shown.kind = controlKind(control);
  shown.dividerAfter = control.dividerAfter;
  shown.choices = control.choices;
  const ValueRange range = valueRange(control);
  shown.bounded = range.bounded;
  shown.minimum = shownValue(shown.kind, range.minimum);
  shown.maximum = shownValue(shown.kind, range.maximum);
  return shown;
}

// Decides between tab and section: a group that no tab set lists would otherwise not appear in the
// layout.
bool inTabSet(const PanelModel &model, uint32_t groupId) {
  return std::any_of(model.tabs.begin(), model.tabs.end(), [&](const PanelTabs &tabs) {
    return std::find(tabs.groups.begin(), tabs.groups.end(), groupId) != tabs.groups.end();
  });
}

LayoutTab layoutGroup(const PanelModel &model, const PanelGroup &group) {
  LayoutTab tab;
  tab.groupId = group.id;
  tab.label = group.label;
  // Ids that find no control are passed over like hidden controls, so a group can be listed with
  // nothing in it.
  for (uint32_t member : group.members) {
    const PanelControl *control = findControl(model, member);
    if (control && !control->hidden) tab.controls.push_back(layoutControl(*control));
  }
  return tab;
}

// %g drops trailing zeros, so a percent of 50 reads "50%" and an angle of 22.5 reads "22.5 deg".
std::string shownNumber(ControlKind kind, double shown) {
  char text[32];
  std::snprintf(text, sizeof text, kind == ControlKind::percent ? "%g%%"
                                   : kind == ControlKind::angle ? "%g deg"
                                                                : "%g",
                shown);
  return text;
}

}  // namespace

PanelLayout buildPanelLayout(const PanelModel &model) {
  PanelLayout layout;
  layout.title = model.title;
  for (uint32_t id : ungroupedControls(model)) {
    const PanelControl *control = findControl(model, id);
    if (control && !control->hidden) layout.header.push_back(layoutControl(*control));
  }
  for (const PanelTabs &tabs : model.tabs) {
    for (uint32_t groupId : tabs.groups) {
      if (const PanelGroup *group = findGroup(model, groupId)) {
        layout.tabs.push_back(layoutGroup(model, *group));
      }
    }
  }
  for (const PanelGroup &group : model.groups) {
    if (!inTabSet(model, group.id)) layout.sections.push_back(layoutGroup(model, group));
  }
  return layout;
}

int editInteger(PanelModel &model, const LayoutControl &control, int32_t value) {
  return enterInteger(model, control.id, value).result;
}

int editReal(PanelModel &model, const LayoutControl &control, double shown) {
  return enterReal(model, control.id, shown, ValueUnit::shown).result;
}

std::vector<std::string> disablingMessages(const PanelModel &model,
                                           const std::vector<LayoutControl> &controls) {
  std::vector<std::string> messages;
  for (const LayoutControl &control : controls) {
    const EnableRule *rule = disablingRule(model, control.id);
    // Messages are compared by text, so two controls that are off for the same stated reason give
    // one line.
    if (rule && std::find(messages.begin(), messages.end(), rule->message) == messages.end()) {
      messages.push_back(rule->message);
    }
  }
  return messages;
}

std::string controlTooltip(const PanelModel &panel, const LayoutControl &control) {
  const EnableRule *rule = disablingRule(panel, control.id);
  const PanelControl *model = findControl(panel, control.id);
  const char *help = model ? controlHelp(model->dataName) : nullptr;
  std::string text = help ? std::string(help) + "." : std::string();
  // The range only extends a help text, and check boxes and choices go without it because they
  // already show what can be picked.
  if (help && control.bounded && control.kind != ControlKind::boolean &&
      control.kind != ControlKind::choice) {
    text += "\nFrom " + shownNumber(control.kind, control.minimum) + " to " +
            shownNumber(control.kind, control.maximum) + ".";
  }
  // Without help the rule's message stands alone; after help it follows a blank line and "Now off:
  // ".
  if (rule) text += (text.empty() ? "" : "\n\nNow off: ") + rule->message;
  return text;
}

