/*
 * Draws a one-line progress bar over itself on standard error and passes a cancel request back to
 * the code reporting the steps. Each step reaches advanced, which decides from the elapsed seconds
 * whether to redraw and then asks the cancel test. The line is built as plain text, and control
 * codes are added only when it is written. A new piece of work begins with started, which resets
 * the shown flag and the last drawing time that the later calls go by.
 */
#include "services/terminal_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

// Work shorter than this finishes before a bar would help; redraws are
// limited so that a million steps cost a few hundred writes.
constexpr double kShowAfterSeconds = 0.5;
constexpr double kRedrawEverySeconds = 0.1;

// Falls back to 80 when the query fails, as with redirected output, or reports 20 columns or
// fewer.
int terminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
  return 80;
}

// Rounds before splitting, so 59.6 becomes 60 and prints as 1:00; 3725 prints as 1:02:05.
std::string clockText(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

std::string labelOf(const MonitorProgress &progress) {
  if (progress.title.empty()) return progress.text;
  if (progress.text.empty()) return progress.title;
  return progress.title + " " + progress.text;
}

}  // namespace

std::string progressLine(const MonitorProgress &progress, int columns) {
  // Capped at 1 so that a count past the total cannot make the unfilled part's length negative; a
  // zero total gives an empty bar.
  const double fraction =
      progress.total ? std::min(1.0, double(progress.done) / double(progress.total)) : 0.0;
  const double rate = progress.seconds > 0 ? double(progress.done) / progress.seconds : 0.0;
  char counts[96];
  std::snprintf(counts, sizeof counts, " %llu/%llu  %.0f/s", (unsigned long long)progress.done,
                (unsigned long long)progress.total, rate);
  std::string tail = counts;
  if (rate > 0 && progress.done < progress.total) {
    tail += "  " + clockText(double(progress.total - progress.done) / rate) + " left";
  }
  std::string label = labelOf(progress);
  // The 4 is the space, the two brackets and one free column: 80 columns with a label of 10 and a
  // tail of 20 leave 46, held to 40.
  const int barWidth = std::clamp(columns - int(label.size()) - int(tail.size()) - 4, 10, 40);
  const int filled = static_cast<int>(fraction * barWidth);
  std::string line = label + " [" + std::string(size_t(filled), '#') +
                     std::string(size_t(barWidth - filled), '-') + "]" + tail;
  // The bar keeps at least 10 cells, so a long label can still overflow; a wrapped line could not
  // be erased by a carriage return.
  if (int(line.size()) > columns - 1) line.resize(size_t(std::max(columns - 1, 0)));
  return line;
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

TerminalProgress::TerminalProgress(bool draw, bool (*cancelRequested)())
    : draw_(draw), cancelRequested_(cancelRequested) {}

void TerminalProgress::started(const MonitorProgress &) {
  shown_ = false;
  lastDrawn_ = 0;
}

void TerminalProgress::drawLine(const MonitorProgress &progress) {
  const std::string line = progressLine(progress, terminalColumns());
  std::fprintf(stderr, "\r\x1b[K%s", line.c_str());
  std::fflush(stderr);
  shown_ = true;
  lastDrawn_ = progress.seconds;
}

bool TerminalProgress::advanced(const MonitorProgress &progress) {
  if (draw_ && progress.seconds >= kShowAfterSeconds &&
      (!shown_ || progress.seconds - lastDrawn_ >= kRedrawEverySeconds)) {
    drawLine(progress);
  }
  return cancelRequested_ && cancelRequested_();
}

void TerminalProgress::finished(const MonitorProgress &) {
  if (!shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}
