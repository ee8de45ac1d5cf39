// The window's state on a session of the real grass module with the demo
// scene, without a window: what the window does between frames, run directly.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "formats/demo_scene.h"
#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "session/host_session.h"

#ifdef SWARDSMITH_MODULE_PATH

class GuiSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelfDirectory_ =
        std::filesystem::temp_directory_path() /
        ("gui_shelf_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(shelfDirectory_);
    std::string error;
    session_ = HostSession::open(SWARDSMITH_MODULE_PATH, error);
    ASSERT_TRUE(session_) << error;
    session_->services().shelf.setDirectory(shelfDirectory_.string());
    attachSession(state_, *session_);
    ASSERT_TRUE(restartTool(state_, makeDemoScene(), 0, -1));
    runToolFrame(state_);
    ASSERT_NE(session_->panel(), nullptr);
  }
  void TearDown() override {
    session_.reset();
    std::filesystem::remove_all(shelfDirectory_);
  }

  PanelModel &panel() { return *session_->panel(); }
  // The control as the layout shows it, wherever it is.
  const LayoutControl &control(uint32_t id) {
    for (const LayoutControl &c : state_.layout.header) {
      if (c.id == id) return c;
    }
    for (const LayoutTab &tab : state_.layout.tabs) {
      for (const LayoutControl &c : tab.controls) {
        if (c.id == id) return c;
      }
    }
    ADD_FAILURE() << "the layout has no control " << id;
    return state_.layout.header.front();
  }

  std::filesystem::path shelfDirectory_;
  std::unique_ptr<HostSession> session_;
  GuiState state_;
};

#endif
