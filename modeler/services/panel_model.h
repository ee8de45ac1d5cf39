// The host's model of a tool panel, built from what the tool hands the panel
// service: the control list, the data description and the hint list. It
// knows everything a front end needs to show the panel (title, groups, tabs,
// dividers, pop-up entries, ranges, hidden controls, drawn controls) and to
// run it (values read and written through the tool's data callbacks, enable
// rules, button callbacks, the drawn control's callback). The command line
// sets values through it exactly as typing into the panel would; the window
// draws it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"

struct PanelControl {
  uint32_t id = 0;
  std::string label;
  std::string controlClass;  // "vButton", "integer", "percent", ...
  bool described = false;    // the data description names it
  std::string dataName;
  std::string dataType;                      // "integer", "float", "iPopChoice", ...
  std::vector<std::string> choices;          // pop-up entries
  LWXPanelBtnClickFunc *onClick = nullptr;   // buttons
  LWXPanelDrawFunc *onDraw = nullptr;        // drawn controls
  int drawFlags = 0;                         // XPDRAW_LARGE: a large square area
  bool hasRange = false;
  int minimum = 0;
  int maximum = 0;
  int step = 0;
  bool hidden = false;
  bool dividerAfter = false;
};

struct PanelGroup {
  uint32_t id = 0;
  std::string label;
  std::vector<uint32_t> members;  // in display order
};

struct PanelTabs {
  uint32_t id = 0;
  std::vector<uint32_t> groups;  // one tab per group, in order
};

// The targets are enabled while the controller's value is non-zero; a group
// among the targets stands for its members.
struct EnableRule {
  uint32_t controller = 0;
  std::string message;
  std::vector<uint32_t> targets;
};

// A line drawn by a drawn control's callback, in the area's pixels, y down.
struct PanelLine {
  int palette = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PanelDrawing {
  int width = 0;
  int height = 0;
  std::vector<PanelLine> lines;
};

enum class ValueKind { none, integer, real };

struct PanelModel {
  LWXPanelID id = nullptr;  // what the tool knows the panel by
  int panelType = 0;
  std::string title;
  std::vector<PanelControl> controls;  // in the order of the control list
  std::vector<PanelGroup> groups;
  std::vector<PanelTabs> tabs;
  std::vector<EnableRule> rules;
  LWXPanelDestroyNotifyFunc *onDestroy = nullptr;
  LWXPanelGetFunc *get = nullptr;
  LWXPanelSetFunc *set = nullptr;
  void *instance = nullptr;  // handed to get and set; the host's to choose
  int refreshCount = 0;      // viewRefresh calls: the front end re-reads values
};

// ---- Building (the panel service's operations)

// Controls up to the entry of id 0; at most a few thousand, so a list
// without its end cannot run away.
void addPanelControls(PanelModel &model, const LWXPanelControl *controls);
void describePanel(PanelModel &model, const LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                   LWXPanelSetFunc *set);
// Reads a hint list in the documented encoding. Stops at the first role it
// does not know (its length is unknown) and answers false with the reason.
bool applyPanelHints(PanelModel &model, const LWXPanelHint *hints, std::string &error);

// ---- Reading

PanelControl *findControl(PanelModel &model, uint32_t id);
const PanelControl *findControl(const PanelModel &model, uint32_t id);
const PanelGroup *findGroup(const PanelModel &model, uint32_t id);
// The control with this label (the first one), or null.
const PanelControl *findControlByLabel(const PanelModel &model, const std::string &label);
ValueKind valueKind(const PanelControl &control);
// The value through the tool's get callback; none for a control without one.
std::optional<int32_t> integerValue(const PanelModel &model, uint32_t id);
std::optional<double> realValue(const PanelModel &model, uint32_t id);
// The controls in no group and no tab set, in control-list order, hidden ones included.
std::vector<uint32_t> ungroupedControls(const PanelModel &model);
// The rule that disables the control now, or null when it is enabled. A
// control is disabled when any rule naming it (or a group holding it) has a
// controller whose value is 0.
const EnableRule *disablingRule(const PanelModel &model, uint32_t id);

// ---- Running

// Writes through the tool's set callback, as an edit in the panel does; the
// result is the callback's (LWXPRC_*). False when the control has no value of
// that kind.
bool setIntegerValue(PanelModel &model, uint32_t id, int32_t value, int &result);
bool setRealValue(PanelModel &model, uint32_t id, double value, int &result);
// Calls a button's callback; false when the control has none.
bool pressButton(PanelModel &model, uint32_t id);
// The area the front end gives a drawn control: a large square for
// XPDRAW_LARGE, else its default size.
inline constexpr int kDefaultDrawSide = 64;
inline constexpr int kLargeDrawSide = 128;
int drawAreaSide(const PanelControl &control);
// Calls a drawn control's callback into drawing of that size; false when the
// control has none.
bool drawControl(PanelModel &model, uint32_t id, PanelDrawing &drawing, int width, int height);
// The drawing-function table handed to the tool; its area is a PanelDrawing.
LWXPDrawFuncs *panelDrawFuncs();
