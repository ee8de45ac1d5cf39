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

const char *const kDialogTitles[] = {"", "Open scene", "Save scene as", "Layers"};

bool isSceneFile(const fs::path &path) { return readFormatOf(path.string()) != nullptr; }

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
  if (!enter.empty()) showDirectory(dialog, enter);
}

// Returns true when the dialog is done with.
bool drawPathDialog(GuiState &state, bool saving) {
  FileDialogState &dialog = state.fileDialog;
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
  const bool confirmed = ImGui::Button(saving ? "Save" : "Open") || entered;
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) return true;
  if (!confirmed || dialog.path.empty()) return false;
  const std::string path = dialog.path;
  if (saving) {
    state.toolCalls.push_back([path](GuiState &s) { saveSceneFile(s, path); });
  } else {
    const UpAxis up = dialog.up;
    state.toolCalls.push_back([path, up](GuiState &s) { openSceneFile(s, path, up); });
  }
  return true;
}

bool drawLayerChoice(const char *label, const Scene &scene, bool offerNone, int &choice) {
  const std::string shown = choice < 0
                                ? std::string("none")
                                : layerText(scene.layers[static_cast<size_t>(choice)], choice);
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
  if (scene.layers.empty()) {
    ImGui::TextUnformatted("The scene has no layers.");
    return ImGui::Button("Close");
  }
  ImGui::SetNextItemWidth(420);
  drawLayerChoice("Foreground", scene, false, dialog.foreground);
  ImGui::SetNextItemWidth(420);
  drawLayerChoice("Background", scene, true, dialog.background);
  const bool same = dialog.foreground == dialog.background;
  if (same) ImGui::TextColored(ImVec4(0.95f, 0.75f, 0.35f, 1), "The two layers must differ.");
  ImGui::BeginDisabled(same);
  const bool apply = ImGui::Button("Apply");
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) return true;
  if (!apply) return false;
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
  fs::directory_iterator it(directory, code);
  if (code) {
    error = directory + ": " + code.message();
    return false;
  }
  for (const fs::directory_entry &entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code ignored;
    if (entry.is_directory(ignored)) {
      entries.push_back({name, true});
    } else if (isSceneFile(entry.path())) {
      entries.push_back({name, false});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry &a, const DirectoryEntry &b) {
    if (a.directory != b.directory) return a.directory;
    return a.name < b.name;
  });
  return true;
}

void beginFileDialog(GuiState &state, FileDialogMode mode) {
  FileDialogState &dialog = state.fileDialog;
  dialog.mode = mode;
  dialog.justOpened = true;
  HostSession &session = *state.session;
  dialog.foreground = session.foregroundIndex();
  dialog.background = session.backgroundIndex();
  std::error_code ignored;
  const fs::path current = state.scenePath.empty()
                               ? fs::current_path(ignored)
                               : fs::absolute(state.scenePath, ignored).parent_path();
  dialog.path = state.scenePath;
  showDirectory(dialog, current.string());
}

void drawFileDialog(GuiState &state) {
  FileDialogState &dialog = state.fileDialog;
  if (dialog.mode == FileDialogMode::closed) return;
  const char *title = kDialogTitles[static_cast<int>(dialog.mode)];
  if (dialog.justOpened) {
    ImGui::OpenPopup(title);
    dialog.justOpened = false;
  }
  if (!ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    dialog.mode = FileDialogMode::closed;
    return;
  }
  const bool done = dialog.mode == FileDialogMode::layers
                        ? drawLayersDialog(state)
                        : drawPathDialog(state, dialog.mode == FileDialogMode::save);
  if (done) {
    dialog.mode = FileDialogMode::closed;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}
