// What the window asks of the tool and the scene. These run between frames
// (queued in GuiState::toolCalls while a frame is drawn), so the tool is never
// called from inside the drawing of a frame, and a build may draw frames of
// its own to show its progress. None of them needs a window.
#pragma once

#include <string>

#include "gui/gui_state.h"

// The window works on this session; the tool's messages show in the
// window's dialog (and on standard error, for whoever started the window
// from a terminal).
void attachSession(GuiState &state, HostSession &session);

// The work of every frame: the queued calls, the `test` poll with the build
// it asks for, the preview lines when the tool says they changed, and the
// panel's layout and thumbnail when the panel changed.
void runToolFrame(GuiState &state);

// Finishes the tool, puts the scene in the session with those layers
// (indices into its layers, background -1 for none) and starts the tool
// again; the tool keeps its settings. False with a message shown when the
// layers do not fit the scene or the tool refuses to start.
bool restartTool(GuiState &state, Scene scene, int foreground, int background);

bool openSceneFile(GuiState &state, const std::string &path, UpAxis up = UpAxis::y);
bool saveSceneFile(GuiState &state, const std::string &path);
bool chooseLayers(GuiState &state, int foreground, int background);
// Takes the grass of the last "Make grass" out again.
bool undoLastMake(GuiState &state);

void pressPanelButton(GuiState &state, uint32_t id);
// The button of this data name ("Make grass"), pressed as the user would.
bool pressNamedPanelButton(GuiState &state, const std::string &dataName);
void editPanelInteger(GuiState &state, const LayoutControl &control, int32_t value);
void editPanelReal(GuiState &state, const LayoutControl &control, double shown);
void sendToolEvent(GuiState &state, int code);
// A preset of the user's shelf, or a factory preset.
bool applyShelfPreset(GuiState &state, const std::string &name, bool factory = false);

// File > Quit and the window's close button: with grass not saved the window
// asks first (GuiState::quitPrompt), else it closes.
void requestQuit(GuiState &state);
// True once, when the script waits to press the button of this label: the
// dialogs' buttons answer it as a click.
bool takeScriptPress(GuiState &state, const std::string &label);

// A message in the window's dialog, as the tool's own messages are shown.
void showMessage(GuiState &state, bool error, const std::string &first, const std::string &second);
