/*
 * Carries out what the window asks of the tool's session and brings the window's state up to date
 * with it. runToolFrame is the heartbeat: it runs the queued calls, polls the tool, and then
 * refreshes preview, panel layout, thumbnail and shelf, largely by stale flags that the other
 * functions set. Opening a file, choosing layers and undoing all go through restartTool, which
 * ends the session's run and starts it on a scene moved into it. Failures of these actions are
 * reported through showMessage and a false result.
 */
#include "gui/gui_actions.h"

#include <cstdio>

#include "formats/scene_io.h"
#include "gui/png_picture.h"
#include "services/factory_presets.h"
#include "services/panel_model.h"

namespace {

void takeQueuedCalls(GuiState &state) {
  // A call may queue more (a restart, say); those wait for the next frame.
  std::vector<std::function<void(GuiState &)>> calls;
  // The swap also keeps the loop's vector fixed: a push_back onto the vector being walked could
  // move its elements.
  calls.swap(state.toolCalls);
  for (auto &call : calls) call(state);
}

std::string bladesText(uint64_t blades) {
  return std::to_string(blades) + (blades == 1 ? " blade" : " blades");
}

// A build that added geometry served a "Make grass": it is what undo takes
// back. True when a build ran.
bool pollTool(GuiState &state) {
  HostSession &session = *state.session;
  if (!session.running()) return false;
  // Mark and blade count are taken before poll, which may add geometry; afterwards there would be
  // nothing to compare with.
  const SceneMark mark = markScene(session.scene(), session.foregroundIndex());
  const uint64_t bladesBefore = session.counts().blades;
  if (!session.poll()) return false;
  // A build that added nothing still counts as one, so the preview is redrawn, but the undo mark
  // and the status stay as they were.
  if (!sceneGrewSince(session.scene(), mark)) return true;
  state.beforeLastMake = mark;
  // Read before unsavedGrass is set, so that an undo can bring back the earlier answer.
  state.unsavedBeforeLastMake = state.unsavedGrass;
  state.unsavedGrass = true;
  state.viewport.stale = true;
  // The session's count runs on, so this build's share is the difference: 200 before and 700 after
  // make 500 blades.
  const uint64_t made = session.counts().blades - bladesBefore;
  state.status = session.counts().cancelled ? "Cancelled after " + bladesText(made)
                                            : "Made " + bladesText(made);
  // Comes after the status text, which still needs the counts.
  session.resetCounts();
  return true;
}

// Rebuilds the layout only when the session's panel is another object than the one the layout was
// built from, compared by address. A refresh of the same panel is left to the refreshCount test in
// runToolFrame.
void followPanel(GuiState &state) {
  const PanelModel *panel = state.session->panel();
  if (panel == state.layoutSource) return;
  state.layoutSource = panel;
  state.layout = panel ? buildPanelLayout(*panel) : PanelLayout{};
  state.panelRefreshesSeen = panel ? panel->refreshCount : 0;
  // Stays 0 when the header has no thumbnail; with several, the last one is used.
  state.thumbnail.controlId = 0;
  for (const LayoutControl &control : state.layout.header) {
    if (control.kind == ControlKind::thumbnail) state.thumbnail.controlId = control.id;
  }
  state.thumbnail.stale = true;
}

void redrawThumbnail(GuiState &state) {
  PanelModel *panel = state.session->panel();
  const PanelControl *control = panel ? findControl(*panel, state.thumbnail.controlId) : nullptr;
  // Cleared before the control is tested, so a panel without a thumbnail is not tried again in
  // each frame.
  state.thumbnail.stale = false;
  if (!control) return;
  const int side = drawAreaSide(*control);
  drawControl(*panel, control->id, state.thumbnail.drawing, side, side);
  state.thumbnail.uploaded = false;
}

// The viewports are redrawn after every build and whenever the tool's dirty
// query asks; each redraw draws the tool's preview afresh.
void refreshPreview(GuiState &state, bool built) {
  if (!state.session->running()) return;
  // The session is asked first, so its redraw query runs after a build as well; swapping the two
  // tests would skip it then.
  if (!state.session->redrawWanted() && !built) return;
  state.viewport.previewLines = state.session->drawPreview();
  state.viewport.stale = true;
}

void addShelfPicture(ShelfState &shelf, std::vector<ShelfPicture> &pictures,
                     const std::string &name, bool factory, const std::string &picturePath) {
  ShelfPicture &entry = pictures.emplace_back();
  entry.name = name;
  entry.factory = factory;
  std::string problem;
  // The picture is read before the error is tested, so later pictures still load after a failure.
  // Only the first problem is kept, and a preset without a readable picture keeps its entry.
  if (!readPngPicture(picturePath, entry.image, problem) && shelf.error.empty()) {
    shelf.error = problem;
  }
}

void reloadShelf(GuiState &state) {
  ShelfState &shelf = state.shelf;
  // Cleared at the start, so a shelf that fails to load is not read again until something marks it
  // stale.
  shelf.stale = false;
  shelf.presets.clear();
  shelf.factory.clear();
  shelf.error.clear();
  const PresetShelf &presets = state.session->services().shelf;
  std::vector<std::string> names;
  if (factoryPresetNames(presets, names, shelf.error)) {
    for (const std::string &name : names) {
      addShelfPicture(shelf, shelf.factory, name, true, factoryPicturePath(presets, name));
    }
  }
  if (!presets.presetNames(names, shelf.error)) return;
  for (const std::string &name : names) {
    addShelfPicture(shelf, shelf.presets, name, false, presets.picturePath(name));
  }
}

// The foreground must exist, the background may be -1 for none, and the two must differ. With two
// layers, (0, -1) and (1, 0) fit, while (0, 0) and (2, -1) do not.
bool layersFit(const Scene &scene, int foreground, int background) {
  const int layers = static_cast<int>(scene.layers.size());
  return foreground >= 0 && foreground < layers && background >= -1 && background < layers &&
         background != foreground;
}

}  // namespace

void showMessage(GuiState &state, bool error, const std::string &first, const std::string &second) {
  const HostMessage message{error, first, second};
  std::fputs(messageText(message).c_str(), stderr);
  state.messages.push_back(message);
}

void attachSession(GuiState &state, HostSession &session) {
  state.session = &session;
  // The lambda holds state by reference, so state must live as long as the session can still show
  // messages.
  session.services().messages.setDisplay([&state](const HostMessage &message) {
    std::fputs(messageText(message).c_str(), stderr);
    state.messages.push_back(message);
  });
}

void runToolFrame(GuiState &state) {
  takeQueuedCalls(state);
  // Polled after the queued calls, which may have replaced the scene, and before the preview,
  // which has to be redrawn after a build.
  const bool built = pollTool(state);
  refreshPreview(state, built);
  // Runs before the refresh test: for a new panel it notes the present refreshCount, so the test
  // below reacts only to later refreshes.
  followPanel(state);
  const PanelModel *panel = state.session->panel();
  if (panel && panel->refreshCount != state.panelRefreshesSeen) {
    state.panelRefreshesSeen = panel->refreshCount;
    state.thumbnail.stale = true;
  }
  if (state.thumbnail.stale) redrawThumbnail(state);
  const bool shelfOpen = state.session->services().shelf.clientWindowOpen();
  // Read on the change from closed to open, not in each frame, since it loads a picture for each
  // preset.
  if (shelfOpen && !state.shelf.wasOpen) state.shelf.stale = true;
  state.shelf.wasOpen = shelfOpen;
  if (shelfOpen && state.shelf.stale) reloadShelf(state);
}

bool restartTool(GuiState &state, Scene scene, int foreground, int background) {
  HostSession &session = *state.session;
  // Tested before finish, so layers that do not fit leave the running tool as it is.
  if (!layersFit(scene, foreground, background)) {
    showMessage(state, true, "Those layers do not fit the scene.",
                "Choose two different layers, or no background layer.");
    return false;
  }
  session.finish();
  // Makes followPanel build a new panel's layout even if that panel lies at the old one's address.
  state.layoutSource = nullptr;
  // The mark describes the scene being replaced, and undoing to it in another scene would cut at
  // the wrong place. This also limits undo to one step.
  state.beforeLastMake.reset();
  state.viewport.previewLines.clear();
  state.viewport.stale = true;
  std::string error;
  // The tool is activated only when the scene was accepted; error holds the reason from whichever
  // step failed.
  if (!session.setScene(std::move(scene), foreground, background, error) ||
      !session.activate(error)) {
    showMessage(state, true, "The tool could not start.", error);
    followPanel(state);
    return false;
  }
  session.resetCounts();
  followPanel(state);
  return true;
}

bool openSceneFile(GuiState &state, const std::string &path, UpAxis up) {
  // Read into a local scene, so a file that fails or has no layers leaves the session's scene
  // untouched.
  Scene scene;
  std::string error;
  ReadOptions options;
  options.up = up;
  SceneRead read;
  if (!readSceneFile(path, options, scene, read, error)) {
    showMessage(state, true, "The file could not be opened.", error);
    return false;
  }
  if (scene.layers.empty()) {
    showMessage(state, true, "The file could not be opened.", path + ": the file has no layers");
    return false;
  }
  // Worked out now because the scene is moved away in the next step; it is shown only once the
  // file has opened.
  const std::string sideways = sidewaysWarning(scene.layers.front(), path);
  if (!restartTool(state, std::move(scene), 0, -1)) return false;
  state.scenePath = path;
  state.sceneHandedness = read.format->handedness;
  // Forgotten so that the next save is suggested beside the new scene and not over the file saved
  // from the old one.
  state.savedPath.clear();
  state.unsavedGrass = false;
  state.viewport.fitted = false;
  state.status = "Opened " + path;
  if (!sideways.empty()) {
    showMessage(state, false, "Most of the ground faces sideways.",
                sideways + " (File > Open: Up axis Z)");
  }
  return true;
}

bool saveSceneFile(GuiState &state, const std::string &path) {
  std::string error;
  if (!writeSceneFile(path, state.session->scene(), state.sceneHandedness, error)) {
    showMessage(state, true, "The scene could not be saved.", error);
    // A failed save must not end the program, as the grass would be lost.
    state.fileDialog.quitAfterSave = false;
    return false;
  }
  state.status = "Saved " + path;
  state.savedPath = path;
  // Everything made so far is in the file, whatever an undo takes out later.
  state.unsavedGrass = false;
  state.unsavedBeforeLastMake = false;
  if (state.fileDialog.quitAfterSave) state.quitRequested = true;
  return true;
}

bool chooseLayers(GuiState &state, int foreground, int background) {
  // restartTool tests this too, but only after the scene has been moved out of the session, which
  // is too late to keep it there.
  if (!layersFit(state.session->scene(), foreground, background)) {
    showMessage(state, true, "Those layers do not fit the scene.",
                "Choose two different layers, or no background layer.");
    return false;
  }
  Scene scene = std::move(state.session->scene());
  if (!restartTool(state, std::move(scene), foreground, background)) return false;
  state.viewport.fitted = false;
  return true;
}

bool undoLastMake(GuiState &state) {
  if (!state.beforeLastMake) return false;
  const SceneMark mark = *state.beforeLastMake;
  HostSession &session = *state.session;
  Scene scene = std::move(session.scene());
  if (!cutBackToMark(scene, mark)) {
    showMessage(state, true, "The last \"Make grass\" cannot be undone.",
                "The scene changed since.");
    return false;
  }
  // The tool starts again on the scene as it was, so it captures those polygons afresh.
  if (!restartTool(state, std::move(scene), session.foregroundIndex(), session.backgroundIndex())) {
    return false;
  }
  // After opening a scene, making once and undoing, this is false again; with an earlier unsaved
  // make it stays true.
  state.unsavedGrass = state.unsavedBeforeLastMake;
  state.status = "Undid the last \"Make grass\"";
  return true;
}

void pressPanelButton(GuiState &state, uint32_t id) {
  state.session->pressButton(id);
  // A button may have changed the presets; the shelf is read again only while it is open.
  state.shelf.stale = true;
}

bool pressNamedPanelButton(GuiState &state, const std::string &dataName) {
  const PanelModel *panel = state.session->panel();
  const PanelControl *button = panel ? findButton(*panel, dataName) : nullptr;
  if (!button) return false;
  pressPanelButton(state, button->id);
  return true;
}

void editPanelInteger(GuiState &state, const LayoutControl &control, int32_t value) {
  PanelModel *panel = state.session->panel();
  // The thumbnail is redrawn only when the edit answers with LWXPRC_DRAW, and not here but in the
  // next runToolFrame.
  if (panel && editInteger(*panel, control, value) == LWXPRC_DRAW) state.thumbnail.stale = true;
}

void editPanelReal(GuiState &state, const LayoutControl &control, double shown) {
  PanelModel *panel = state.session->panel();
  if (panel && editReal(*panel, control, shown) == LWXPRC_DRAW) state.thumbnail.stale = true;
}

void sendToolEvent(GuiState &state, int code) {
  state.session->sendEvent(code);
  state.thumbnail.stale = true;
}

bool applyShelfPreset(GuiState &state, const std::string &name, bool factory) {
  PresetShelf &shelf = state.session->services().shelf;
  std::string error;
  // By its file: a user's preset of the same name would be found first by name.
  if (!shelf.applyPreset(factory ? factoryDataPath(shelf, name) : name, error)) {
    showMessage(state, true, "The preset could not be applied.", error);
    return false;
  }
  state.thumbnail.stale = true;
  state.status = std::string(factory ? "Applied the factory preset " : "Applied the preset ") + name;
  return true;
}

// Only sets a flag: drawQuitPrompt asks the question while quitPrompt is set and raises
// quitRequested itself if the user agrees.
void requestQuit(GuiState &state) {
  if (state.unsavedGrass) {
    state.quitPrompt = true;
  } else {
    state.quitRequested = true;
  }
}

// A press is used up by the first button whose label matches exactly, so one step presses one
// button; without a match it stays waiting.
bool takeScriptPress(GuiState &state, const std::string &label) {
  if (state.script.press != label) return false;
  state.script.press.clear();
  return true;
}
