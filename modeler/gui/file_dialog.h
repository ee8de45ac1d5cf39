// The File menu's dialogs: open a scene in any format read (with the up axis
// for files that do not state one), save it in any format written, and choose
// the foreground and background layers. Each is a modal pop-up; what it
// decides is queued as a tool call.
#pragma once

#include <string>
#include <vector>

#include "gui/gui_state.h"

void beginFileDialog(GuiState &state, FileDialogMode mode);
void drawFileDialog(GuiState &state);

// Sub-directories first, then the scene files (every format read, any case),
// each sorted by name; hidden entries are left out. False with a message
// when the directory cannot be read.
bool listSceneDirectory(const std::string &directory, std::vector<DirectoryEntry> &entries,
                        std::string &error);
