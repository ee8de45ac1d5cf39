/*
 * Draws the panel afresh each frame and turns what the user does into queued calls. Drawing only
 * reads the panel model: a changed field, a picked choice or a pressed button appends a closure to
 * the state's toolCalls, to be run later with the state passed in. Each control goes through one
 * path that looks up its disabling rule, draws the widget for its kind and then adds the tooltip.
 * The thumbnail is the exception that keeps something between frames, a texture made from the
 * tool's drawing.
 */
#include "gui/panel_view.h"

#include <imgui.h>

#include <limits>

#include "gui/control_help.h"
#include "gui/gui_actions.h"
#include "gui/panel_drawing.h"

namespace {

// Dragging changes a value by this much per pixel, in the shown unit.
float dragSpeed(ControlKind kind) {
  // A drag of 10 pixels moves an angle by 5 degrees but a distance by only 0.05, since distances
  // are shown in metres.
  switch (kind) {
    case ControlKind::percent:
      return 0.5f;
    case ControlKind::angle:
      return 0.5f;
    case ControlKind::distance:
      return 0.005f;
    default:
      return 0.01f;
  }
}

// These are printf formats for ImGui's number fields, so a literal percent sign has to be doubled.
const char *valueFormat(ControlKind kind) {
  switch (kind) {
    case ControlKind::percent:
      return "%.1f %%";
    case ControlKind::angle:
      return "%.2f deg";
    case ControlKind::distance:
      return "%.4f m";
    default:
      return "%.4f";
  }
}

// The control is captured by copy, so the queued call holds no reference into the layout when it
// runs.
void queueIntegerEdit(GuiState &state, const LayoutControl &control, int32_t value) {
  state.toolCalls.push_back([control, value](GuiState &s) { editPanelInteger(s, control, value); });
}

void queueRealEdit(GuiState &state, const LayoutControl &control, double shown) {
  state.toolCalls.push_back([control, shown](GuiState &s) { editPanelReal(s, control, shown); });
}

// A value the panel cannot give shows as 0. Without bounds the limits are those of int itself, and
// the bounds' fractions are cut off by the cast.
void drawIntegerControl(GuiState &state, const PanelModel &panel, const LayoutControl &control) {
  int value = integerValue(panel, control.id).value_or(0);
  const int low =
      control.bounded ? static_cast<int>(control.minimum) : std::numeric_limits<int>::min();
  const int high =
      control.bounded ? static_cast<int>(control.maximum) : std::numeric_limits<int>::max();
  // A number typed into the field would pass the limits without AlwaysClamp, which otherwise hold
  // only for dragging.
  const ImGuiSliderFlags flags = control.bounded ? ImGuiSliderFlags_AlwaysClamp : 0;
  // At 0.25 per pixel the value moves by one for each four pixels dragged.
  if (ImGui::DragInt(control.label.c_str(), &value, 0.25f, low, high, "%d", flags)) {
    queueIntegerEdit(state, control, value);
  }
}

void drawRealControl(GuiState &state, const PanelModel &panel, const LayoutControl &control) {
  // The model's value is converted to the shown unit first, because the bounds, the drag speed and
  // the format all use that unit; the edit is queued in it too.
  double value = shownValue(control.kind, realValue(panel, control.id).value_or(0));
  const double low = control.minimum, high = control.maximum;
  // A null limit means no limit on that side, so an unbounded control passes null for both.
  if (ImGui::DragScalar(control.label.c_str(), ImGuiDataType_Double, &value,
                        dragSpeed(control.kind), control.bounded ? &low : nullptr,
                        control.bounded ? &high : nullptr, valueFormat(control.kind),
                        control.bounded ? ImGuiSliderFlags_AlwaysClamp : 0)) {
    queueRealEdit(state, control, value);
  }
}

void drawChoiceControl(GuiState &state, const PanelModel &panel, const LayoutControl &control) {
  const int chosen = integerValue(panel, control.id).value_or(0);
  // A value outside the list is shown as its number: with three choices a stored 7 reads "7" and
  // no entry is marked as selected.
  const bool known = chosen >= 0 && static_cast<size_t>(chosen) < control.choices.size();
  const std::string shown =
      known ? control.choices[static_cast<size_t>(chosen)] : std::to_string(chosen);
  if (!ImGui::BeginCombo(control.label.c_str(), shown.c_str())) return;
  for (size_t i = 0; i < control.choices.size(); ++i) {
    const bool selected = static_cast<int>(i) == chosen;
    if (ImGui::Selectable(control.choices[i].c_str(), selected)) {
      queueIntegerEdit(state, control, static_cast<int32_t>(i));
    }
    // Makes the list open with the current choice in focus.
    if (selected) ImGui::SetItemDefaultFocus();
  }
  ImGui::EndCombo();
}

void drawThumbnail(GuiState &state) {
  ThumbnailState &thumbnail = state.thumbnail;
  if (thumbnail.drawing.width <= 0) return;
  // The texture is made once per drawing, not once per frame. A replaced drawing shows only after
  // uploaded has been set back to false.
  if (!thumbnail.uploaded) {
    thumbnail.picture.upload(renderPanelDrawing(thumbnail.drawing));
    thumbnail.uploaded = true;
  }
  ImGui::Image(thumbnail.picture.imguiId(),
               ImVec2(float(thumbnail.picture.width()), float(thumbnail.picture.height())));
}

// The control's help on hover, and the rule that disables it. The script's
// `hover` step points the mouse at the control of its label.
void showControlTooltip(GuiState &state, const LayoutControl &control, const EnableRule *rule) {
  // The rectangle is that of the last drawn item, so this has to follow the control directly. An
  // item from x 100 to 180 puts the pointer at 140.
  if (!control.label.empty() && state.script.hover == control.label) {
    state.script.hoverAt = {(ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                            (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2};
  }
  // A disabled item normally does not count as hovered, and then the reason why it is off could
  // not be read.
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  const char *help = controlHelp(control.id);
  if (help && rule) {
    ImGui::SetTooltip("%s\n\nNow off: %s", help, rule->message.c_str());
  } else if (help || rule) {
    ImGui::SetTooltip("%s", help ? help : rule->message.c_str());
  }
}

void drawControl(GuiState &state, const PanelModel &panel, const LayoutControl &control) {
  // The id keeps controls with equal labels apart; ImGui would otherwise treat them as the same
  // item.
  ImGui::PushID(static_cast<int>(control.id));
  const EnableRule *rule = disablingRule(panel, control.id);
  // Called with false for an enabled control as well, so that EndDisabled below has its match in
  // either case.
  ImGui::BeginDisabled(rule != nullptr);
  switch (control.kind) {
    case ControlKind::button:
      if (ImGui::Button(control.label.c_str())) {
        const uint32_t id = control.id;
        state.toolCalls.push_back([id](GuiState &s) { pressPanelButton(s, id); });
      }
      break;
    case ControlKind::thumbnail:
      drawThumbnail(state);
      break;
    case ControlKind::choice:
      drawChoiceControl(state, panel, control);
      break;
    case ControlKind::integer:
      drawIntegerControl(state, panel, control);
      break;
    case ControlKind::boolean: {
      bool on = integerValue(panel, control.id).value_or(0) != 0;
      if (ImGui::Checkbox(control.label.c_str(), &on)) queueIntegerEdit(state, control, on ? 1 : 0);
      break;
    }
    case ControlKind::distance:
    case ControlKind::percent:
    case ControlKind::angle:
    case ControlKind::real:
      drawRealControl(state, panel, control);
      break;
    case ControlKind::unknown:
      ImGui::TextDisabled("%s", control.label.c_str());
      break;
  }
  ImGui::EndDisabled();
  showControlTooltip(state, control, rule);
  ImGui::PopID();
}

// Buttons that follow each other share a row until a divider ends it.
void drawControls(GuiState &state, const PanelModel &panel,
                  const std::vector<LayoutControl> &controls) {
  const LayoutControl *previous = nullptr;
  for (const LayoutControl &control : controls) {
    const bool sameRow = previous && previous->kind == ControlKind::button &&
                         control.kind == ControlKind::button && !previous->dividerAfter;
    // With buttons A, B and C and a divider after B, A and B share a row, the separator follows,
    // and C starts a new one.
    if (sameRow) ImGui::SameLine();
    drawControl(state, panel, control);
    if (control.dividerAfter) ImGui::Separator();
    previous = &control;
  }
}

void drawDisablingMessages(const PanelModel &panel, const std::vector<LayoutControl> &controls) {
  for (const std::string &message : disablingMessages(panel, controls)) {
    ImGui::TextColored(ImVec4(0.95f, 0.75f, 0.35f, 1), "%s", message.c_str());
  }
}

void drawGroup(GuiState &state, const PanelModel &panel, const LayoutTab &group) {
  drawDisablingMessages(panel, group.controls);
  drawControls(state, panel, group.controls);
}

}  // namespace

void drawPanelWindow(GuiState &state, const WindowArea &area) {
  ImGui::SetNextWindowPos(ImVec2(area.x, area.y));
  ImGui::SetNextWindowSize(ImVec2(area.width, area.height));
  // ImGui takes the window's identity from "###panel" alone, so a title that changes with the tool
  // still names the same window.
  const std::string title =
      (state.layout.title.empty() ? std::string("Tool") : state.layout.title) + "###panel";
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;
  if (ImGui::Begin(title.c_str(), nullptr, flags)) {
    const PanelModel *panel = state.session->panel();
    if (!panel) {
      ImGui::TextWrapped("The tool is not running. Open a scene from the File menu.");
    } else {
      // A negative width leaves that many pixels free to the right of each field, which is where
      // ImGui writes the label.
      ImGui::PushItemWidth(-190);
      drawControls(state, *panel, state.layout.header);
      ImGui::Spacing();
      if (ImGui::BeginTabBar("tabs")) {
        for (const LayoutTab &tab : state.layout.tabs) {
          if (ImGui::BeginTabItem(tab.label.c_str())) {
            drawGroup(state, *panel, tab);
            ImGui::EndTabItem();
          }
        }
        ImGui::EndTabBar();
      }
      for (const LayoutTab &section : state.layout.sections) {
        if (ImGui::CollapsingHeader(section.label.c_str())) drawGroup(state, *panel, section);
      }
      ImGui::PopItemWidth();
    }
  }
  // End is due whatever Begin returned, unlike EndTabBar and EndTabItem, which are called only
  // when their begin returned true.
  ImGui::End();
}
