/*
 * Runs the modal dialogs from the state in GuiState::fileDialog, which beginFileDialog fills and
 * drawFileDialog then reads and changes frame by frame. Opening, saving and changing layers are
 * not done while drawing: the dialogs push a closure onto state.toolCalls, and runToolFrame
 * carries it out later. A draw function that returns true has finished, and drawFileDialog then
 * closes the pop-up. Quitting has a prompt of its own, driven by state.quitPrompt, which can lead
 * on into the save dialog.
 */
#include "gui/file_dialog.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "gui/gui_actions.h"
#include "formats/supported_formats.h"

namespace fs = std::filesystem;

namespace {

// Indexed by the numeric value of FileDialogMode, so the order must follow that enum. The titles
// also serve as the pop-ups' ImGui ids and so must differ from one another.
const char *const kDialogTitles[] = {"", "Open scene", "Save scene as", "Layers"};
const char kUnsavedGrassText[] = "The grass made since the scene was opened or saved is not saved.";

bool isSceneFile(const fs::path &path) { return readFormatOf(path.string()) != nullptr; }

// A dialog's button, pressed by a click or by the script.
bool dialogButton(GuiState &state, const char *label, const ImVec2 &size = ImVec2(0, 0)) {
  // The button is drawn before the script is asked, so it shows in the frame of a scripted press
  // too. The label is also the name the script must give.
  const bool clicked = ImGui::Button(label, size);
  return takeScriptPress(state, label) || clicked;
}

// The old message is cleared first because listSceneDirectory writes one only on failure.
void showDirectory(FileDialogState &dialog, const std::string &directory) {
  dialog.directory = directory;
  dialog.listError.clear();
  listSceneDirectory(directory, dialog.entries, dialog.listError);
}

std::string layerText(const Layer &layer, size_t index) {
  std::string text = std::to_string(index + 1) + ": ";
  text += layer.name.empty() ? "layer " + std::to_string(layer.number) : layer.name;
  text += " (" + std::to_string(layer.points.size()) + " points, " +
          std::to_string(layer.polygons.size()) + " polygons)";
  return text;
}

// Draws the current directory's entries; a click on a file only fills in the path, and a click on
// a directory moves there.
void drawDirectoryList(FileDialogState &dialog) {
  ImGui::TextDisabled("%s", dialog.directory.c_str());
  if (!dialog.listError.empty())
    ImGui::TextColored(ImVec4(0.95f, 0.5f, 0.4f, 1), "%s", dialog.listError.c_str());
  ImGui::BeginChild("entries", ImVec2(560, 260), true);
  std::string enter;
  if (ImGui::Selectable("../")) enter = fs::path(dialog.directory).parent_path().string();
  for (const DirectoryEntry &entry : dialog.entries) {
    const std::string shown = entry.directory ? entry.name + "/" : entry.name;
    const std::string full = (fs::path(dialog.directory) / entry.name).string();
    if (ImGui::Selectable(shown.c_str(), dialog.path == full)) {
      if (entry.directory) {
        enter = full;
      } else {
        dialog.path = full;
      }
    }
  }
  ImGui::EndChild();
  // Changing directory waits until the loop is over, because showDirectory refills dialog.entries,
  // which the loop is still walking.
  if (!enter.empty()) showDirectory(dialog, enter);
}

void queueFileCall(GuiState &state, bool saving, const std::string &path) {
  if (saving) {
    state.toolCalls.push_back([path](GuiState &s) { saveSceneFile(s, path); });
  } else {
    // The axis is copied into the closure, as the path is, since the dialog's state may have
    // changed by the time the call runs.
    const UpAxis up = state.fileDialog.up;
    state.toolCalls.push_back([path, up](GuiState &s) { openSceneFile(s, path, up); });
  }
}

// In place of the list while a save would replace a file, or an open would
// drop grass not saved. Returns true when the dialog is done with.
bool drawQuestion(GuiState &state, bool saving) {
  FileDialogState &dialog = state.fileDialog;
  if (saving) {
    ImGui::Text("%s already exists.", dialog.path.c_str());
    ImGui::TextUnformatted("Replace it with the scene and its grass?");
  } else {
    ImGui::TextUnformatted(kUnsavedGrassText);
    ImGui::Text("Open %s all the same?", dialog.path.c_str());
  }
  ImGui::Spacing();
  const char *go = saving ? "Replace" : "Open without saving";
  if (dialogButton(state, go, ImVec2(160, 0))) {
    queueFileCall(state, saving, dialog.path);
    return true;
  }
  ImGui::SameLine();
  // Cancel here only withdraws the question: the next frame shows the list again with the path
  // kept.
  if (dialogButton(state, "Cancel", ImVec2(160, 0))) dialog.askFirst = false;
  return false;
}

// With an error code, fs::exists returns false on an error instead of throwing into the drawing
// code.
bool fileExists(const std::string &path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// Returns true when the dialog is done with.
bool drawPathDialog(GuiState &state, bool saving) {
  // Draws the open or the save dialog, or the question in its place while askFirst is set.
  // Confirming either queues the call at once or sets askFirst and stays open.
  FileDialogState &dialog = state.fileDialog;
  if (dialog.askFirst) return drawQuestion(state, saving);
  drawDirectoryList(dialog);
  ImGui::SetNextItemWidth(560);
  const bool entered =
      ImGui::InputText("##path", &dialog.path, ImGuiInputTextFlags_EnterReturnsTrue);
  if (saving) {
    ImGui::TextDisabled("The extension chooses the format: %s.", writtenExtensionsText().c_str());
  } else {
    ImGui::TextDisabled("%s, and the importer's other formats.", readExtensionsText().c_str());
    ImGui::TextUnformatted("Up axis of a file that does not state one:");
    for (const UpAxisName &name : kUpAxisNames) {
      ImGui::SameLine();
      const std::string label(1, static_cast<char>(std::toupper(name.name[0])));
      if (ImGui::RadioButton(label.c_str(), dialog.up == name.axis)) dialog.up = name.axis;
    }
  }
  // The button stands before the ||: the other way round it would not be drawn in the frame in
  // which Enter is pressed.
  const bool confirmed = dialogButton(state, saving ? "Save" : "Open") || entered;
  ImGui::SameLine();
  if (dialogButton(state, "Cancel")) {
    // Drops a quit that was waiting for this save, so that a later ordinary save does not end the
    // program.
    dialog.quitAfterSave = false;
    return true;
  }
  if (!confirmed || dialog.path.empty()) return false;
  const std::string path = dialog.path;
  // Saving asks when the target exists, opening when there is unsaved grass; the two never ask for
  // each other's reason.
  if (saving ? fileExists(path) : state.unsavedGrass) {
    dialog.askFirst = true;
    return false;
  }
  queueFileCall(state, saving, path);
  return true;
}

// choice is an index into scene.layers, or -1 for none, and is changed in place. The result tells
// whether the list is dropped down, not whether the choice changed.
bool drawLayerChoice(const char *label, const Scene &scene, bool offerNone, int &choice) {
  // For -1 this wraps to a huge number, which goes unused because layerText is called only when
  // choice is not negative.
  const size_t index = static_cast<size_t>(choice);
  const std::string shown =
      choice < 0 ? std::string("none") : layerText(scene.layers[index], index);
  if (!ImGui::BeginCombo(label, shown.c_str())) return false;
  if (offerNone && ImGui::Selectable("none", choice < 0)) choice = -1;
  for (size_t i = 0; i < scene.layers.size(); ++i) {
    if (ImGui::Selectable(layerText(scene.layers[i], i).c_str(), choice == static_cast<int>(i))) {
      choice = static_cast<int>(i);
    }
  }
  ImGui::EndCombo();
  return true;
}

bool drawLayersDialog(GuiState &state) {
  FileDialogState &dialog = state.fileDialog;
  const Scene &scene = state.session->scene();
  // Must come before the combos, which index scene.layers with the chosen foreground.
  if (scene.layers.empty()) {
    ImGui::TextUnformatted("The scene has no layers.");
    return dialogButton(state, "Close");
  }
  ImGui::SetNextItemWidth(420);
  drawLayerChoice("Foreground", scene, false, dialog.foreground);
  ImGui::SetNextItemWidth(420);
  drawLayerChoice("Background", scene, true, dialog.background);
  const bool same = dialog.foreground == dialog.background;
  if (same) ImGui::TextColored(ImVec4(0.95f, 0.75f, 0.35f, 1), "The two layers must differ.");
  ImGui::BeginDisabled(same);
  const bool apply = dialogButton(state, "Apply");
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (dialogButton(state, "Cancel")) return true;
  if (!apply) return false;
  // Local copies for the closure to capture by value, as it runs after the dialog has closed.
  const int foreground = dialog.foreground, background = dialog.background;
  state.toolCalls.push_back(
      [foreground, background](GuiState &s) { chooseLayers(s, foreground, background); });
  return true;
}

}  // namespace

bool listSceneDirectory(const std::string &directory, std::vector<DirectoryEntry> &entries,
                        std::string &error) {
  entries.clear();
  std::error_code code;
  // The error code keeps a missing or forbidden directory from throwing; entries is already empty
  // by then, so no old listing stays beside the message.
  fs::directory_iterator it(directory, code);
  if (code) {
    error = directory + ": " + code.message();
    return false;
  }
  for (const fs::directory_entry &entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code ignored;
    // An entry whose kind cannot be found out counts as no directory and is then judged by its
    // extension.
    if (entry.is_directory(ignored)) {
      entries.push_back({name, true});
    } else if (isSceneFile(entry.path())) {
      entries.push_back({name, false});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry &a, const DirectoryEntry &b) {
    // When just one of the two is a directory, that one sorts first; otherwise the names decide,
    // compared byte by byte, so "Z" comes before "a".
    if (a.directory != b.directory) return a.directory;
    return a.name < b.name;
  });
  return true;
}

std::string suggestedSavePath(const std::string &scenePath, const std::string &savedPath,
                              const std::string &workingDirectory) {
  if (!savedPath.empty()) return savedPath;
  const fs::path scene = scenePath.empty() ? fs::path(workingDirectory) / "demo.lwo"
                                           : fs::path(scenePath);
  // The extension is kept as it was written: "/w/field.OBJ" gives "/w/field-grass.OBJ", as the
  // format lookup takes any case.
  const std::string extension =
      writeFormatOf(scene.string()) ? scene.extension().string() : ".lwo";
  return (scene.parent_path() / (scene.stem().string() + "-grass" + extension)).string();
}

void beginFileDialog(GuiState &state, FileDialogMode mode) {
  FileDialogState &dialog = state.fileDialog;
  dialog.mode = mode;
  // The pop-up itself is opened by drawFileDialog, since ImGui wants OpenPopup and BeginPopupModal
  // called at the same level of its id stack.
  dialog.justOpened = true;
  dialog.askFirst = false;
  HostSession &session = *state.session;
  dialog.foreground = session.foregroundIndex();
  dialog.background = session.backgroundIndex();
  std::error_code ignored;
  const std::string workingDirectory = fs::current_path(ignored).string();
  // Made absolute first, because a bare "ground.lwo" has an empty parent path and there would be
  // no directory to list.
  const fs::path current = state.scenePath.empty()
                               ? fs::path(workingDirectory)
                               : fs::absolute(state.scenePath, ignored).parent_path();
  dialog.path = mode == FileDialogMode::save
                    ? suggestedSavePath(state.scenePath, state.savedPath, workingDirectory)
                    : state.scenePath;
  showDirectory(dialog, current.string());
}

// The question names the path it was asked for, so a new path withdraws it and has to be confirmed
// afresh.
void typeDialogPath(GuiState &state, const std::string &path) {
  state.fileDialog.path = path;
  state.fileDialog.askFirst = false;
}

void drawQuitPrompt(GuiState &state) {
  // ImGui shows the part before "###" and takes the id from the rest, so the shown title can
  // change without becoming another pop-up.
  constexpr char kTitle[] = "Quit###quit";
  if (!state.quitPrompt) return;
  // As long as quitPrompt is set the pop-up is opened again if ImGui has closed it, so only the
  // three buttons answer the question.
  if (!ImGui::IsPopupOpen(kTitle)) ImGui::OpenPopup(kTitle);
  if (!ImGui::BeginPopupModal(kTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted(kUnsavedGrassText);
  ImGui::TextUnformatted("Save the scene before quitting?");
  ImGui::Spacing();
  const ImVec2 size(160, 0);
  bool close = false;
  if (dialogButton(state, "Save as...", size)) {
    close = true;
    beginFileDialog(state, FileDialogMode::save);
    // saveSceneFile turns this into quitRequested once the file is written, and clears it when
    // writing fails.
    state.fileDialog.quitAfterSave = true;
  }
  ImGui::SameLine();
  if (dialogButton(state, "Quit without saving", size)) {
    close = true;
    state.quitRequested = true;
  }
  ImGui::SameLine();
  if (dialogButton(state, "Cancel", size)) close = true;
  if (close) {
    state.quitPrompt = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void drawFileDialog(GuiState &state) {
  FileDialogState &dialog = state.fileDialog;
  if (dialog.mode == FileDialogMode::closed) return;
  const char *title = kDialogTitles[static_cast<int>(dialog.mode)];
  if (dialog.justOpened) {
    ImGui::OpenPopup(title);
    dialog.justOpened = false;
  }
  // False means that ImGui no longer shows the pop-up, so the mode follows it. EndPopup must not
  // be called in that case.
  if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    dialog.mode = FileDialogMode::closed;
    return;
  }
  const bool done = dialog.mode == FileDialogMode::layers
                        ? drawLayersDialog(state)
                        : drawPathDialog(state, dialog.mode == FileDialogMode::save);
  if (done) {
    dialog.mode = FileDialogMode::closed;
    // Has to run before EndPopup, as it closes the pop-up that is being drawn.
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}
