// The host's model of a tool panel, built from what the tool hands the panel
// service: the control list, the data description and the hint list. It
// knows everything a front end needs to show the panel (title, groups, tabs,
// dividers, pop-up entries, ranges, hidden controls, drawn controls) and to
// run it (values read and written through the tool's data callbacks, enable
// rules, button callbacks, the drawn control's callback), and the one place
// where shown and stored values meet: the kind of a control's value comes
// from its control class, a shown value becomes a stored one here, and the
// panel's bounds hold every edit here, whether the window or the command
// line makes it.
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

// What a control shows and edits, from its control class alone.
enum class ControlKind {
  button,
  thumbnail,  // a drawn control
  choice,     // a pop-up of entries, stored as the entry's index
  integer,
  boolean,    // on or off, stored as 1 or 0
  distance,   // model units
  percent,    // shown as percent, stored as the fraction
  angle,      // shown in degrees, stored in radians
  real,
  unknown,    // a control class this host does not know: shown as text only
};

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
// The control of this data name (the host-visible name of its value), or null.
const PanelControl *findControlByDataName(const PanelModel &model, const std::string &dataName);
// A button: a control the hint list gave a button callback, found by its data
// name, never by the label it shows. Null when there is none.
const PanelControl *findButton(const PanelModel &model, const std::string &dataName);
ControlKind controlKind(const PanelControl &control);
// How the value is stored: an int32 for choices, integers and booleans, a
// double for the others; none for a control the data description leaves out.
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

// ---- Shown and stored values

// The tool's own value of pi, so that 180 degrees is exactly the tool's
// default "Limit polygon angle" and the window and the command line store
// the same double for the same angle.
inline constexpr double kToolPi = 3.1415926535;

// The value a control shows for a stored value, and back.
double shownValue(ControlKind kind, double stored);
double storedValue(ControlKind kind, double shown);

// The bounds policy, the same for every front end: a control's range hint
// holds what is entered (a value beyond it becomes the bound, as the
// window's field holds it), a choice takes only the index of one of its
// entries and a boolean only 0 or 1. Ranges are in the stored unit.
struct ValueRange {
  bool bounded = false;
  double minimum = 0;
  double maximum = 0;
};
ValueRange valueRange(const PanelControl &control);
// Where a front end deliberately lifts the range's maximum (the window's
// slider end is no limit of the tool), it says so with this.
enum class RangeUse { whole, minimumOnly };

// An edit as typed into the panel.
struct PanelEdit {
  enum class Outcome {
    stored,     // handed to the tool as given
    held,       // beyond the control's range: the bound was handed to the tool
    noEntry,    // a choice index that names no entry, a boolean neither 0 nor 1
    wrongKind,  // the control takes no value of this kind, or has no value
    refused,    // not a finite number, or the tool's data-set did not take it
  };
  Outcome outcome = Outcome::wrongKind;
  int result = LWXPRC_NONE;  // the tool's answer when it was asked (LWXPRC_DRAW: redraw)
  bool accepted() const { return outcome == Outcome::stored || outcome == Outcome::held; }
};
enum class ValueUnit { shown, stored };
PanelEdit enterInteger(PanelModel &model, uint32_t id, int32_t value,
                       RangeUse range = RangeUse::whole);
// A real value in the unit the control shows (35 for 35%) or stores (0.35).
PanelEdit enterReal(PanelModel &model, uint32_t id, double value, ValueUnit unit,
                    RangeUse range = RangeUse::whole);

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
