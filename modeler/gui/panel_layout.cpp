/*
 * Turns the panel model into the lists the window draws, and carries edits back to the model. The
 * layout holds copies of labels, choices and bounds but no current values, so a later change of
 * those in the model shows only after buildPanelLayout runs again. Bounds are kept in the shown
 * unit; editInteger and editReal rely on this when they hold an entry to them before handing it to
 * the model by control id.
 */
#include "gui/panel_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

LayoutControl layoutControl(const PanelControl &control) {
  LayoutControl shown;
  shown.id = control.id;
  shown.label = control.label;
  shown.kind = widgetKind(control);
  shown.dividerAfter = control.dividerAfter;
  shown.choices = control.choices;
  if (control.hasRange) {
    shown.bounded = true;
    // Converted once here so that entries can be compared directly: a percent control with a
    // stored range of 0 to 1 gets bounds of 0 and 100.
    shown.minimum = shownValue(shown.kind, control.minimum);
    shown.maximum = shownValue(shown.kind, control.maximum);
  }
  return shown;
}

bool inTabSet(const PanelModel &model, uint32_t groupId) {
  return std::any_of(model.tabs.begin(), model.tabs.end(), [&](const PanelTabs &tabs) {
    return std::find(tabs.groups.begin(), tabs.groups.end(), groupId) != tabs.groups.end();
  });
}

LayoutTab layoutGroup(const PanelModel &model, const PanelGroup &group) {
  LayoutTab tab;
  tab.groupId = group.id;
  tab.label = group.label;
  for (uint32_t member : group.members) {
    // A member id that matches no control is skipped, like a hidden one.
    const PanelControl *control = findControl(model, member);
    if (control && !control->hidden) tab.controls.push_back(layoutControl(*control));
  }
  return tab;
}

double heldToBounds(const LayoutControl &control, double shown) {
  if (!control.bounded) return shown;
  // std::clamp requires that the minimum is not above the maximum.
  return std::clamp(shown, control.minimum, control.maximum);
}

}  // namespace

WidgetKind widgetKind(const PanelControl &control) {
  const std::string &type = control.controlClass;
  if (type == "vButton") return WidgetKind::button;
  // The order matters: a vButton with a draw callback stays a button, while a control of any other
  // class that has one becomes a thumbnail, even an "integer".
  if (type == "dThumbnail" || control.onDraw) return WidgetKind::thumbnail;
  if (type == "iPopChoice") return WidgetKind::choice;
  if (type == "integer") return WidgetKind::integer;
  if (type == "distance") return WidgetKind::distance;
  if (type == "percent") return WidgetKind::percent;
  if (type == "angle") return WidgetKind::angle;
  if (type == "float") return WidgetKind::real;
  if (type == "iBoolean") return WidgetKind::boolean;
  return WidgetKind::unknown;
}

double shownValue(WidgetKind kind, double stored) {
  switch (kind) {
    case WidgetKind::percent:
      return stored * 100;
    case WidgetKind::angle:
      return stored * (180 / std::numbers::pi);
    default:
      return stored;
  }
}

double storedValue(WidgetKind kind, double shown) {
  switch (kind) {
    case WidgetKind::percent:
      return shown / 100;
    case WidgetKind::angle:
      return shown * (std::numbers::pi / 180);
    default:
      return shown;
  }
}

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
  // A group is either a tab or a section, never both; those named by a tab set were added above.
  for (const PanelGroup &group : model.groups) {
    if (!inTabSet(model, group.id)) layout.sections.push_back(layoutGroup(model, group));
  }
  return layout;
}

int editInteger(PanelModel &model, const LayoutControl &control, int32_t value) {
  // No unit conversion is needed, as integers, choices and booleans are shown as stored. With
  // bounds of 1 and 10, an entry of 12 is stored as 10.
  const auto held = static_cast<int32_t>(heldToBounds(control, value));
  int result = LWXPRC_NONE;
  return setIntegerValue(model, control.id, held, result) ? result : LWXPRC_NONE;
}

int editReal(PanelModel &model, const LayoutControl &control, double shown) {
  // Checked first because clamping would let NaN through and turn an infinity into a bound.
  if (!std::isfinite(shown)) return LWXPRC_NONE;
  int result = LWXPRC_NONE;
  // Held first, then converted, since the bounds are in the shown unit: 150 percent with a maximum
  // of 100 becomes 100 and is stored as 1.
  const double stored = storedValue(control.kind, heldToBounds(control, shown));
  return setRealValue(model, control.id, stored, result) ? result : LWXPRC_NONE;
}

std::vector<std::string> disablingMessages(const PanelModel &model,
                                           const std::vector<LayoutControl> &controls) {
  std::vector<std::string> messages;
  for (const LayoutControl &control : controls) {
    const EnableRule *rule = disablingRule(model, control.id);
    // One rule can disable several controls; its message is kept at the first of them.
    if (rule && std::find(messages.begin(), messages.end(), rule->message) == messages.end()) {
      messages.push_back(rule->message);
    }
  }
  return messages;
}
