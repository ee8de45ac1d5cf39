/*
 * Creates the GLFW window and the ImGui context, runs the frame loop and takes both down again.
 * Each pass of the loop handles events, lets runToolFrame do the tool's queued work, draws one
 * frame and then advances the script, all on one thread and through the shared GuiState. A build
 * inside runToolFrame draws busy frames of its own through WindowProgress. That works because no
 * ImGui frame is open at that moment, which is why menu entries and script steps queue their tool
 * calls instead of making them directly.
 */
#include "gui/gui_window.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cfloat>
#include <cstdio>

#include "gui/file_dialog.h"
#include "gui/gui_actions.h"
#include "gui/gui_palette.h"
#include "gui/gui_progress.h"
#include "gui/panel_view.h"
#include "gui/screenshot.h"
#include "gui/shelf_view.h"
#include "gui/viewport_view.h"

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;
constexpr float kPanelWidth = 400;
// An idle window wakes at least this often to poll the tool.
constexpr double kIdlePollSeconds = 1.0 / 30;

ImVec4 colourOf(RasterColour colour) {
  return ImVec4(colour[0] / 255.f, colour[1] / 255.f, colour[2] / 255.f, 1);
}

void styleWindow() {
  ImGui::StyleColorsDark();
  ImGuiStyle &style = ImGui::GetStyle();
  style.WindowRounding = 0;
  style.Colors[ImGuiCol_WindowBg] = colourOf(gui_palette::kWindowBackground);
  style.Colors[ImGuiCol_PopupBg] = colourOf(gui_palette::kWindowBackground);
}

// glfwGetError also clears the error, so this gives the reason once. The text is copied into a
// string because GLFW's pointer does not outlive glfwTerminate.
std::string lastGlfwError() {
  const char *description = nullptr;
  glfwGetError(&description);
  return description ? description : "no reason given";
}

// The File menu, which the script's `menu` steps choose from too.
struct FileMenuEntry {
  const char *label;
  bool separatorBefore;
  void (*choose)(GuiState &);
  bool (*enabled)(const GuiState &);
};

bool always(const GuiState &) { return true; }

// Labels are matched exactly by `menu` steps, so renaming one breaks scripts that use it. An
// entry's choose runs inside a frame when clicked but between frames when scripted, so it may only
// change state or queue a call, as the undo entry does.
const FileMenuEntry kFileMenu[] = {
    {"Open...", false, [](GuiState &s) { beginFileDialog(s, FileDialogMode::open); }, always},
    {"Layers...", false, [](GuiState &s) { beginFileDialog(s, FileDialogMode::layers); }, always},
    {"Save as...", false, [](GuiState &s) { beginFileDialog(s, FileDialogMode::save); }, always},
    {"Undo \"Make grass\"", true,
     [](GuiState &s) { s.toolCalls.push_back([](GuiState &t) { undoLastMake(t); }); },
     [](const GuiState &s) { return s.beforeLastMake.has_value(); }},
    {"Quit", true, requestQuit, always},
};

const FileMenuEntry *fileMenuEntry(const std::string &label) {
  for (const FileMenuEntry &entry : kFileMenu) {
    if (label == entry.label) return &entry;
  }
  return nullptr;
}

void drawMenuBar(GuiState &state) {
  if (!ImGui::BeginMainMenuBar()) return;
  if (ImGui::BeginMenu("File")) {
    for (const FileMenuEntry &entry : kFileMenu) {
      if (entry.separatorBefore) ImGui::Separator();
      if (ImGui::MenuItem(entry.label, nullptr, false, entry.enabled(state))) entry.choose(state);
    }
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Events")) {
    const std::pair<const char *, int> events[] = {
        {"Activate", LWT_EVENT_ACTIVATE}, {"Drop", LWT_EVENT_DROP}, {"Reset", LWT_EVENT_RESET}};
    for (const auto &[label, code] : events) {
      if (ImGui::MenuItem(label)) {
        // The queued call runs after this loop and its array are gone, so it keeps its own copy of
        // the code.
        const int event = code;
        state.toolCalls.push_back([event](GuiState &s) { sendToolEvent(s, event); });
      }
    }
    ImGui::EndMenu();
  }
  ImGui::EndMainMenuBar();
}

void drawMessageDialog(GuiState &state) {
  if (state.messages.empty()) return;
  const HostMessage &message = state.messages.front();
  // ImGui takes the identity from the part after `###`, so both titles name the same pop-up
  // whichever kind of message is in front.
  const char *title = message.error ? "Error###message" : "Swardsmith2###message";
  if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
  if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted(message.first.c_str());
  if (!message.second.empty()) ImGui::TextUnformatted(message.second.c_str());
  ImGui::Spacing();
  // One message is shown at a time. With more waiting, the queue is still not empty on a later
  // frame and the pop-up opens again for the next. The message reference is dead after pop_front
  // and must not be used below it.
  if (ImGui::Button("OK", ImVec2(120, 0))) {
    state.messages.pop_front();
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void drawStatusLine(GuiState &state, const WindowArea &area) {
  ImGui::SetNextWindowPos(ImVec2(area.x, area.y));
  ImGui::SetNextWindowSize(ImVec2(area.width, area.height));
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 2));
  if (ImGui::Begin("status", nullptr, flags)) {
    HostSession &session = *state.session;
    const std::string scene = state.scenePath.empty() ? "the demo scene" : state.scenePath;
    // foregroundLayer is asked for only when there is a foreground index; without one the line
    // shows just the status.
    if (session.foregroundIndex() >= 0) {
      const Layer &layer = session.foregroundLayer();
      ImGui::Text("%s: %zu points, %zu polygons in the foreground layer", scene.c_str(),
                  layer.points.size(), layer.polygons.size());
    }
    if (!state.status.empty()) {
      ImGui::SameLine();
      ImGui::TextDisabled("   %s", state.status.c_str());
    }
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

// A failed picture sets the exit status but lets the script go on. The path is cleared either way,
// so a picture is tried once and not on every frame.
void takeScreenshot(GuiState &state, int width, int height) {
  std::string error;
  if (!saveWindowScreenshot(state.script.screenshotPath, width, height, error)) {
    std::fprintf(stderr, "swardsmith: %s\n", error.c_str());
    state.exitCode = 1;
  }
  state.script.screenshotPath.clear();
}

// A scripted window ignores wherever the pointer of the display happens to
// be, so its pictures show only what the script did: the mouse rests where a
// `hover` step put it, or nowhere.
void placeScriptMouse(GuiState &state) {
  // Steps are counted off by an index and stay in the list, so this holds for the whole run, even
  // after the last step is done.
  if (state.script.steps.empty()) return;
  const std::optional<std::array<float, 2>> &at = state.script.hoverAt;
  ImGui::GetIO().MousePos = at ? ImVec2((*at)[0], (*at)[1]) : ImVec2(-FLT_MAX, -FLT_MAX);
}

// busy: drawn from inside a build, where the tool must not be called: the
// panel is shown but cannot be used, and only the progress dialog acts.
void drawFrame(GuiState &state, bool busy) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  placeScriptMouse(state);
  ImGui::NewFrame();
  // The menu bar takes one line at the top and the status one at the bottom. In a 1280 by 800
  // window with a line of 20, the panel is 400 by 760 and the viewport 880 by 760, starting at x
  // 400.
  const ImVec2 screen = ImGui::GetMainViewport()->Size;
  const float line = ImGui::GetFrameHeight();
  ImGui::BeginDisabled(busy);
  drawMenuBar(state);
  drawPanelWindow(state, {0, line, kPanelWidth, screen.y - 2 * line});
  ImGui::EndDisabled();
  drawViewportWindow(state, {kPanelWidth, line, screen.x - kPanelWidth, screen.y - 2 * line});
  drawStatusLine(state, {0, screen.y - line, screen.x, line});
  if (busy) {
    drawProgressDialog(state);
  } else {
    drawShelfWindow(state);
    drawFileDialog(state);
    drawQuitPrompt(state);
    drawMessageDialog(state);
  }
  ImGui::Render();
  int width = 0, height = 0;
  // The framebuffer can have more pixels than the window has units on a high-density display, so
  // drawing and screenshots use its size and the layout above does not.
  glfwGetFramebufferSize(state.window, &width, &height);
  glViewport(0, 0, width, height);
  const ImVec4 clear = colourOf(gui_palette::kScreenBackground);
  glClearColor(clear.x, clear.y, clear.z, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // Taken before the swap, because the back buffer's contents are undefined after it. A busy frame
  // leaves the path set, so the picture waits for the next ordinary frame.
  if (!busy && !state.script.screenshotPath.empty()) takeScreenshot(state, width, height);
  glfwSwapBuffers(state.window);
}

// Ends the loop with status 1 through quitRequested, so grass not saved is not asked about.
void failScript(GuiState &state, const std::string &message) {
  std::fprintf(stderr, "swardsmith: %s\n", message.c_str());
  state.exitCode = 1;
  state.quitRequested = true;
}

// A press waits, a frame at a time, until a dialog draws its button.
bool pressStillWaiting(GuiState &state) {
  ScriptState &script = state.script;
  if (script.press.empty()) return false;
  if (--script.pressFramesLeft > 0) return true;
  failScript(state, "script step press:" + script.press + ": the window shows no button \"" +
                        script.press + "\"");
  script.press.clear();
  return true;
}

bool dialogShown(const GuiState &state) {
  return state.fileDialog.mode != FileDialogMode::closed || state.quitPrompt ||
         !state.messages.empty();
}

// A button of the panel (by its data name) when no dialog is shown, else one
// of the dialog (by its label).
void pressForScript(GuiState &state, const std::string &label) {
  const PanelModel *panel = state.session->panel();
  // A label that is neither on the panel nor in an open dialog also goes the waiting way, and
  // fails after kFramesForAPress frames. That gives a dialog opened by an earlier step time to
  // appear.
  if (!dialogShown(state) && panel && findButton(*panel, label)) {
    state.toolCalls.push_back([label](GuiState &s) { pressNamedPanelButton(s, label); });
    return;
  }
  state.script.press = label;
  state.script.pressFramesLeft = kFramesForAPress;
}

void chooseFromMenu(GuiState &state, const std::string &label) {
  const FileMenuEntry *entry = fileMenuEntry(label);
  // A disabled entry fails just as an unknown one does, for example the undo entry before any
  // grass was made.
  if (!entry || !entry->enabled(state)) {
    failScript(state, "script step menu:" + label + ": the File menu has no usable entry \"" +
                          label + "\"");
    return;
  }
  entry->choose(state);
}

void advanceScript(GuiState &state) {
  ScriptState &script = state.script;
  if (pressStillWaiting(state)) return;
  // The count starts at 3 and drops once per frame, so the first step runs after the third frame.
  // It stands still while a press is waiting, since the function has returned above.
  if (script.next >= script.steps.size() || --script.framesToWait > 0) return;
  const ScriptStep step = script.steps[script.next++];
  script.framesToWait = kFramesBetweenScriptSteps;
  switch (step.action) {
    case ScriptAction::make:
      state.toolCalls.push_back([](GuiState &s) {
        if (!pressNamedPanelButton(s, "Make grass")) {
          std::fprintf(stderr, "swardsmith: the tool's panel has no \"Make grass\" button\n");
          s.exitCode = 1;
        }
      });
      break;
    case ScriptAction::screenshot:
      // Only noted here; the next ordinary frame takes the picture, which is before a following
      // `quit` can run.
      script.screenshotPath = step.file;
      break;
    case ScriptAction::menu:
      chooseFromMenu(state, step.text);
      break;
    case ScriptAction::path:
      typeDialogPath(state, step.text);
      break;
    case ScriptAction::press:
      pressForScript(state, step.text);
      break;
    case ScriptAction::hover:
      script.hover = step.text;
      // Forgets the old place, so the mouse does not stay on the previous control until the new
      // one is found.
      script.hoverAt.reset();
      break;
    case ScriptAction::quit:
      state.quitRequested = true;
      break;
  }
}

// The close button asks as File > Quit does.
void takeCloseButton(GuiState &state) {
  if (!glfwWindowShouldClose(state.window)) return;
  // GLFW keeps the flag set until it is cleared, so without this the question would be asked again
  // on every pass, even after the user chose to stay.
  glfwSetWindowShouldClose(state.window, GLFW_FALSE);
  requestQuit(state);
}

void runLoop(GuiState &state) {
  while (!state.quitRequested) {
    // A script must not wait for events, as its steps count drawn frames. An idle window sleeps
    // until an event or the poll time instead of drawing without pause.
    if (state.script.next < state.script.steps.size() || !state.script.press.empty()) {
      glfwPollEvents();
    } else {
      glfwWaitEventsTimeout(kIdlePollSeconds);
    }
    takeCloseButton(state);
    // Cleared before the tool runs, so a cancel of one build does not stop the next.
    state.progress.cancelRequested = false;
    runToolFrame(state);
    drawFrame(state, false);
    advanceScript(state);
  }
}

// Textures belong to the GL context and go before it.
void releasePictures(GuiState &state) {
  state.viewport.picture = GlTexture();
  state.thumbnail.picture = GlTexture();
  state.shelf.presets.clear();
}

}  // namespace

int runWindow(GuiState &state) {
  if (!glfwInit()) {
    std::fprintf(stderr, "swardsmith: cannot open a window: %s\n", lastGlfwError().c_str());
    return 1;
  }
  // OpenGL 3.0 goes with the GLSL 1.30 named in the `#version` line below; change the two
  // together.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  const std::string title =
      "Swardsmith2 - " + (state.scenePath.empty() ? std::string("demo scene") : state.scenePath);
  state.window = glfwCreateWindow(kWindowWidth, kWindowHeight, title.c_str(), nullptr, nullptr);
  if (!state.window) {
    std::fprintf(stderr, "swardsmith: cannot open a window: %s\n", lastGlfwError().c_str());
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(state.window);
  // Makes each swap wait for the display's refresh, which also paces the loop while a script polls
  // without waiting.
  glfwSwapInterval(1);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the window keeps no settings file
  styleWindow();
  ImGui_ImplGlfw_InitForOpenGL(state.window, true);
  ImGui_ImplOpenGL3_Init("#version 130");

  WindowProgress progress(state, [&state] {
    glfwPollEvents();
    // Closing the window cancels the build; the grass made so far is then
    // asked about as any grass not saved.
    if (glfwWindowShouldClose(state.window)) state.progress.cancelRequested = true;
    drawFrame(state, true);
  });
  state.session->setProgressView(&progress);
  runLoop(state);
  // The view is a local of this function and draws into the window, so the session must let go of
  // it before the tool finishes and the window goes.
  state.session->setProgressView(nullptr);
  state.session->finish();

  releasePictures(state);
  // The backends keep their data in the ImGui context and the renderer needs the GL context, so
  // both shut down before either is destroyed.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(state.window);
  state.window = nullptr;
  glfwTerminate();
  return state.exitCode;
}
