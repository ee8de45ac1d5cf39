/*
 * Lays the presets out as a grid of clickable pictures, wrapped to the width of the window. A
 * click does not apply the preset during drawing but queues a call in the state's toolCalls.
 * Textures are made when a picture is first drawn, so a shelf that stays closed uploads none.
 */
#include "gui/shelf_view.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "gui/gui_actions.h"

namespace {

constexpr float kPictureSide = 96;

void drawPreset(GuiState &state, ShelfPicture &preset) {
  ImGui::BeginGroup();
  ImGui::PushID(preset.name.c_str());
  bool clicked = false;
  if (preset.image.width > 0) {
    if (preset.picture.empty()) preset.picture.upload(preset.image);
    clicked = ImGui::ImageButton(preset.picture.imguiId(), ImVec2(kPictureSide, kPictureSide));
  } else {
    // A preset without an image gets a button of the same size, so it can still be applied and the
    // grid keeps its shape.
    clicked = ImGui::Button("(no picture)", ImVec2(kPictureSide, kPictureSide));
  }
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip(preset.factory ? "Apply the factory preset %s (read-only)"
                                     : "Apply the preset %s",
                      preset.name.c_str());
  }
  ImGui::TextUnformatted(preset.name.c_str());
  ImGui::PopID();
  ImGui::EndGroup();
  if (clicked) {
    // Copied because the queued call may run when this preset's entry no longer exists.
    const std::string name = preset.name;
    const bool factory = preset.factory;
    state.toolCalls.push_back([name, factory](GuiState &s) { applyShelfPreset(s, name, factory); });
  }
}

void drawPictures(GuiState &state, std::vector<ShelfPicture> &pictures) {
  const float room = ImGui::GetContentRegionAvail().x;
  const float cell = kPictureSide + ImGui::GetStyle().ItemSpacing.x * 3;
  // With a spacing of 8 a cell is 96 + 24 = 120 wide, so 400 of room gives 3 columns. A window
  // narrower than one cell still gets one, which keeps the modulo below from dividing by zero.
  const size_t columns = static_cast<size_t>(std::max(1, static_cast<int>(room / cell)));
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (i % columns != 0) ImGui::SameLine();
    drawPreset(state, pictures[i]);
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
    if (!shelf.factory.empty()) {
      ImGui::TextDisabled("Factory presets (read-only)");
      drawPictures(state, shelf.factory);
      ImGui::Separator();
      ImGui::TextDisabled("Your presets");
    }
    if (shelf.presets.empty()) {
      ImGui::TextWrapped("Your shelf is empty. \"Add preset\" puts the current settings on it.");
    }
    drawPictures(state, shelf.presets);
  }
  ImGui::End();
}
