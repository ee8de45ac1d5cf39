#include "gui/gui_progress.h"

#include <gtest/gtest.h>

namespace {

MonitorProgress at(double seconds, uint64_t done) {
  MonitorProgress progress;
  progress.title = "Creating grasses....";
  progress.total = 100;
  progress.done = done;
  progress.seconds = seconds;
  return progress;
}

TEST(GuiProgressTest, LongWorkDrawsFramesAtABoundedRateAndCarriesTheCancelBack) {
  GuiState state;
  int frames = 0;
  WindowProgress progress(state, [&] {
    ++frames;
    if (frames == 2) state.progress.cancelRequested = true;  // the user pressed Cancel
  });
  progress.started(at(0, 0));
  EXPECT_TRUE(state.progress.running);
  EXPECT_FALSE(progress.advanced(at(0.05, 1)));  // short work shows nothing
  EXPECT_EQ(frames, 0);
  EXPECT_FALSE(progress.advanced(at(0.25, 20)));
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(state.progress.progress.done, 20u);
  EXPECT_FALSE(progress.advanced(at(0.26, 21)));  // too soon for another frame
  EXPECT_EQ(frames, 1);
  EXPECT_TRUE(progress.advanced(at(0.40, 30)));
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(progress.advanced(at(0.41, 31)));  // a cancel holds for the rest of the work
  progress.finished(at(0.42, 31));
  EXPECT_FALSE(state.progress.running);
}

}  // namespace
