// The window's progress display for the tool's monitors. The tool works on
// the window's own thread, so while a build runs the window draws its frames
// from inside the monitor's steps: a progress dialog with a Cancel button,
// whose answer goes back to the tool as the step's result.
#pragma once

#include <functional>

#include "gui/gui_state.h"
#include "services/monitor_service.h"

class WindowProgress : public ProgressView {
 public:
  // drawBusyFrame pumps the window's events and draws one frame.
  WindowProgress(GuiState &state, std::function<void()> drawBusyFrame)
      : state_(state), drawBusyFrame_(std::move(drawBusyFrame)) {}

  void started(const MonitorProgress &progress) override;
  bool advanced(const MonitorProgress &progress) override;
  void finished(const MonitorProgress &progress) override;

 private:
  GuiState &state_;
  std::function<void()> drawBusyFrame_;
};

// The dialog itself, drawn in the frames of a running build.
void drawProgressDialog(GuiState &state);
