/*
 * Draws the presets as a grid of picture buttons that wraps with the window's width. A click does
 * not touch the tool while the grid is being drawn; it queues a call in state.toolCalls that
 * applies the preset.
 */
#include "gui/shelf_view.h"

#include <imgui.h>

#include <algorithm>

#include "gui/gui_actions.h"

namespace {

constexpr float kPictureSide = 96;

void drawPreset(GuiState &state, ShelfPicture &preset) {
  ImGui::BeginGroup();
  // Buttons without a picture share one label, so the preset's name keeps their ImGui ids apart.
  ImGui::PushID(preset.name.c_str());
  bool clicked = false;
  if (preset.image.width > 0) {
    // The texture is made the first time the preset is drawn and reused after that.
    if (preset.picture.empty()) preset.picture.upload(preset.image);
    clicked = ImGui::ImageButton(preset.picture.imguiId(), ImVec2(kPictureSide, kPictureSide));
  } else {
    clicked = ImGui::Button("(no picture)", ImVec2(kPictureSide, kPictureSide));
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Apply the preset %s", preset.name.c_str());
  ImGui::TextUnformatted(preset.name.c_str());
  ImGui::PopID();
  ImGui::EndGroup();
  if (clicked) {
    // The queued call outlives this reference to the preset, so it carries its own copy of the
    // name.
    const std::string name = preset.name;
    state.toolCalls.push_back([name](GuiState &s) { applyShelfPreset(s, name); });
  }
}

}  // namespace

void drawShelfWindow(GuiState &state) {
  if (!state.session->services().shelf.clientWindowOpen()) return;
  ImGui::SetNextWindowSize(ImVec2(460, 360), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(420, 120), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Presets")) {
    ShelfState &shelf = state.shelf;
    if (!shelf.error.empty())
      ImGui::TextColored(ImVec4(0.95f, 0.5f, 0.4f, 1), "%s", shelf.error.c_str());
    if (shelf.presets.empty()) {
      ImGui::TextWrapped("The shelf is empty. \"Add preset\" puts the current settings on it.");
    }
    const float room = ImGui::GetContentRegionAvail().x;
    const float cell = kPictureSide + ImGui::GetStyle().ItemSpacing.x * 3;
    // With a spacing of 8 a cell is 96 + 24 = 120 wide, so 400 pixels of room give 3 columns. A
    // very narrow window still gets one, which also keeps the modulo below from dividing by zero.
    const int columns = std::max(1, static_cast<int>(room / cell));
    for (size_t i = 0; i < shelf.presets.size(); ++i) {
      if (i % columns != 0) ImGui::SameLine();
      drawPreset(state, shelf.presets[i]);
    }
  }
  // ImGui wants End even when Begin answered false.
  ImGui::End();
}
