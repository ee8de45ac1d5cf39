/*
 * Shows the progress of a build that blocks the normal frames. The build reports to
 * WindowProgress, which stores the numbers in the shared state and draws a frame now and then;
 * drawProgressDialog reads them and records a click on Cancel. That flag goes back to the build as
 * the result of advanced.
 */
#include "gui/gui_progress.h"

#include <imgui.h>

namespace {

// Work shorter than this shows no dialog (the preview's placement, say); a
// longer one is redrawn at about this rate, so drawing costs the build little.
constexpr double kShowAfterSeconds = 0.2;
constexpr double kSecondsBetweenFrames = 1.0 / 30;

}  // namespace

void WindowProgress::started(const MonitorProgress &progress) {
  state_.progress.running = true;
  state_.progress.progress = progress;
  state_.progress.lastFrameSeconds = 0;
}

// Draws on reports at least a thirtieth of a second apart: for reports at 0.10, 0.21, 0.22 and
// 0.25 seconds, only those at 0.21 and 0.25 draw. The flag is read after drawing, so a click in
// that frame counts at once.
bool WindowProgress::advanced(const MonitorProgress &progress) {
  ProgressState &shown = state_.progress;
  shown.progress = progress;
  if (progress.seconds >= kShowAfterSeconds &&
      progress.seconds - shown.lastFrameSeconds >= kSecondsBetweenFrames) {
    shown.lastFrameSeconds = progress.seconds;
    drawBusyFrame_();
  }
  return shown.cancelRequested;
}

void WindowProgress::finished(const MonitorProgress &progress) {
  state_.progress.progress = progress;
  state_.progress.running = false;
}

void drawProgressDialog(GuiState &state) {
  const MonitorProgress &progress = state.progress.progress;
  const ImGuiViewport *screen = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(screen->Size.x / 2, screen->Size.y / 2), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(420, 0));
  // ImGui takes the id from "###" onwards, so a changing title stays the same window.
  const std::string title =
      (progress.title.empty() ? std::string("Working") : progress.title) + "###progress";
  if (ImGui::Begin(title.c_str(), nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    if (!progress.text.empty()) ImGui::TextUnformatted(progress.text.c_str());
    // A total of zero shows an empty bar instead of dividing by zero; 250 of 1000 gives 0.25.
    const float fraction =
        progress.total > 0 ? static_cast<float>(double(progress.done) / double(progress.total)) : 0;
    const std::string counts =
        std::to_string(progress.done) + " of " + std::to_string(progress.total);
    ImGui::ProgressBar(fraction, ImVec2(-1, 0), counts.c_str());
    ImGui::BeginDisabled(state.progress.cancelRequested);
    if (ImGui::Button(state.progress.cancelRequested ? "Cancelling..." : "Cancel")) {
      state.progress.cancelRequested = true;
    }
    ImGui::EndDisabled();
  }
  // ImGui requires End whatever Begin returned.
  ImGui::End();
}
