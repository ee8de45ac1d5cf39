// The File menu's dialogs: open a scene in any format read (with the up axis
// for files that do not state one), save it in any format written, choose the
// foreground and background layers, and the question before quitting. Each is
// a modal pop-up; what it decides is queued as a tool call. Their buttons also
// answer the script's `press` steps.
#pragma once

#include <string>
#include <vector>

#include "gui/gui_state.h"

// Save as starts on the last saved file, else on a new name beside the
// scene ("ground.lwo" gives "ground-grass.lwo"; the demo scene
// "demo-grass.lwo" in the working directory), so one click never replaces
// the input. Saving over any existing file asks first.
void beginFileDialog(GuiState &state, FileDialogMode mode);
void drawFileDialog(GuiState &state);
// The name in the open dialog, as if typed.
void typeDialogPath(GuiState &state, const std::string &path);
// The question before quitting with grass not saved: save as, quit without
// saving, or cancel.
void drawQuitPrompt(GuiState &state);

// Files of a format that is read but not written are saved as LWO2.
std::string suggestedSavePath(const std::string &scenePath, const std::string &savedPath,
                              const std::string &workingDirectory);

// Sub-directories first, then the scene files (every format read, any case),
// each sorted by name; hidden entries are left out. False with a message
// when the directory cannot be read.
bool listSceneDirectory(const std::string &directory, std::vector<DirectoryEntry> &entries,
                        std::string &error);
