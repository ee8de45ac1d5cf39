// A progress bar on standard error for the command line: the monitor's title
// and text, a bar, the counts, the rate and the time left. It is drawn only
// when asked to (standard error a terminal, not --quiet) and only once the
// work has lasted long enough to be worth showing; cancel comes from the
// given test (Ctrl-C), whether or not the bar is drawn.
#pragma once

#include <string>

#include "services/monitor_service.h"

class TerminalProgress : public ProgressView {
 public:
  TerminalProgress(bool draw, bool (*cancelRequested)());

  void started(const MonitorProgress &progress) override;
  bool advanced(const MonitorProgress &progress) override;
  void finished(const MonitorProgress &progress) override;

 private:
  void drawLine(const MonitorProgress &progress);

  bool draw_;
  bool (*cancelRequested_)();
  bool shown_ = false;
  double lastDrawn_ = 0;
};

// The bar's text without terminal control codes, for a width of columns.
std::string progressLine(const MonitorProgress &progress, int columns);

bool standardErrorIsTerminal();
