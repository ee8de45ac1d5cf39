// Everything the window keeps between frames, in one place. The window's
// parts (panel, viewport, shelf, file dialogs, progress) read and change it;
// nothing of the window lives anywhere else.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/scene_frame.h"
#include "gui/gl_texture.h"
#include "gui/gui_script.h"
#include "gui/panel_layout.h"
#include "gui/scene_mark.h"
#include "services/message_service.h"
#include "services/monitor_service.h"
#include "services/panel_model.h"
#include "session/host_session.h"
#include "view/camera.h"

struct GLFWwindow;

struct ViewportState {
  Camera camera;
  bool fitted = false;  // false: fit the camera to the scene before the next picture
  std::vector<PreviewLine> previewLines;
  bool stale = true;  // the picture no longer shows the scene, the lines or the camera
  GlTexture picture;
};

struct ThumbnailState {
  uint32_t controlId = 0;  // the panel's drawn control; 0 when it has none
  PanelDrawing drawing;    // what the tool's draw callback drew last
  bool stale = true;       // the tool should draw it again
  bool uploaded = false;   // the texture shows the drawing
  GlTexture picture;
};

struct ShelfPicture {
  std::string name;
  bool factory = false;  // one of the read-only factory presets
  RasterImage image{0, 0, {0, 0, 0}};
  GlTexture picture;
};

struct ShelfState {
  std::vector<ShelfPicture> presets;  // the user's
  std::vector<ShelfPicture> factory;
  bool stale = true;     // the shelf directory should be read again
  bool wasOpen = false;  // the tool had the shelf window open last frame
  std::string error;     // why the directory or a picture could not be read
};

struct ProgressState {
  bool running = false;
  MonitorProgress progress;
  bool cancelRequested = false;
  double lastFrameSeconds = -1;  // progress.seconds when a frame was last drawn
};

enum class FileDialogMode { closed, open, save, layers };

struct DirectoryEntry {
  std::string name;
  bool directory = false;
};

struct FileDialogState {
  FileDialogMode mode = FileDialogMode::closed;
  bool justOpened = false;  // the dialog's pop-up is still to be opened
  std::string directory;    // what the list shows
  std::vector<DirectoryEntry> entries;
  std::string listError;  // why the directory could not be listed
  std::string path;       // the file chosen or typed
  bool askFirst = false;       // waits for an answer: the file to save exists, or
                               // the open would drop grass not saved
  bool quitAfterSave = false;  // the save was asked for by the quit prompt
  int foreground = 0;     // the layers dialog's choice, as indices into the scene's layers
  int background = -1;
  UpAxis up = UpAxis::y;  // File > Open's up axis for files that do not state one
};

struct ScriptState {
  std::vector<ScriptStep> steps;
  size_t next = 0;
  int framesToWait = kFramesBetweenScriptSteps;  // frames to draw before the next step
  std::string screenshotPath;                    // taken at the end of the frame being drawn
  std::string press;  // a dialog button the script presses when a dialog draws it
  int pressFramesLeft = 0;  // frames the button may take to appear
  std::string hover;  // the label of the panel control the mouse is to rest on
  std::optional<std::array<float, 2>> hoverAt;  // where that control was drawn
};

struct GuiState {
  HostSession *session = nullptr;
  GLFWwindow *window = nullptr;
  std::string scenePath;  // empty for the demo scene
  Handedness sceneHandedness = kHostHandedness;  // of the scene's coordinates, from its file
  std::string savedPath;  // where the scene was last saved; empty before the first save

  const PanelModel *layoutSource = nullptr;  // the panel the layout was read from
  PanelLayout layout;
  int panelRefreshesSeen = 0;  // the panel's refresh count the thumbnail was drawn at

  ViewportState viewport;
  ThumbnailState thumbnail;
  ShelfState shelf;
  ProgressState progress;
  FileDialogState fileDialog;
  ScriptState script;

  // Calls into the tool wait here until the frame is drawn: the tool runs
  // between frames, never from inside the drawing of one.
  std::vector<std::function<void(GuiState &)>> toolCalls;
  // Where the scene stood before the last "Make grass" that added grass.
  std::optional<SceneMark> beforeLastMake;
  // Grass was made since the scene was opened or last saved.
  bool unsavedGrass = false;
  bool unsavedBeforeLastMake = false;  // what undoing the last "Make grass" returns to
  std::deque<HostMessage> messages;  // waiting to be shown, oldest first
  std::string status;                // the outcome of the last file or tool action
  bool quitPrompt = false;     // the window asks whether to quit with grass not saved
  bool quitRequested = false;  // the window closes after this frame
  int exitCode = 0;
};
