/*
 * Copies the tool's control list, data description and hint list into a PanelModel, then answers a
 * front end's questions from it and sends edits, button presses and draw requests back through the
 * tool's callbacks. Controls have to be added first: describePanel skips ids that have no control
 * yet, and most hint roles fail on them. Values are not cached in the model; a read asks the get
 * callback. An edit goes from enterInteger or enterReal, which apply the bounds, to
 * setIntegerValue or setRealValue, which call the tool.
 */
#include "services/panel_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bounds on what a list may hold, so that a list whose end is missing stops
// with an error instead of reading on through memory for ever.
constexpr size_t kMaxControls = 4096;
// Counts the tokens of one whole hint list, all roles together, not those of a single role.
constexpr size_t kMaxHintTokens = size_t{1} << 16;
constexpr size_t kMaxChoices = 4096;
// Groups may hold groups; deeper nesting than this is taken as a cycle.
constexpr int kMaxNesting = 16;

// Serves error messages only; a role added to applyRole but not here still works and is merely
// reported as unknown when it fails.
const char *roleName(intptr_t role) {
  switch (role) {
    case XPH_LABEL: return "XPH_LABEL";
    case XPH_BUTNOTIFY: return "XPH_BUTNOTIFY";
    case XPH_DIVADD: return "XPH_DIVADD";
    case XPH_STRLIST: return "XPH_STRLIST";
    case XPH_GROUP: return "XPH_GROUP";
    case XPH_TABS: return "XPH_TABS";
    case XPH_DESTROYNOTIFY: return "XPH_DESTROYNOTIFY";
    case XPH_ENABLEMSG_IF: return "XPH_ENABLEMSG_IF";
    case XPH_MINMAXSTEP: return "XPH_MINMAXSTEP";
    case XPH_DRAWAREA: return "XPH_DRAWAREA";
    case XPH_DRAWFUNC: return "XPH_DRAWFUNC";
    case XPH_HIDE: return "XPH_HIDE";
    default: return "an unknown role";
  }
}

// The cast makes the argument match %llx whatever the width of uintptr_t. The longest result, "0x"
// and 16 digits, fits the buffer with room to spare.
std::string hexId(uintptr_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  return text;
}

// Walks a hint list token by token, remembering where it is for messages.
class HintReader {
 public:
  // Borrows the list without copying it, so the list has to outlive the reader.
  explicit HintReader(const LWXPanelHint *hints) : hints_(hints) {}

  // Knows nothing of where a list ends: it fails only once the token bound is used up, so the
  // caller has to stop at XPH_END itself.
  bool next(intptr_t &value) {
    if (position_ >= kMaxHintTokens) return false;
    value = hints_[position_++];
    return true;
  }
  // Tokens are signed and may be wider than an id. Values outside 32 bits are turned down, because
  // a plain cast would cut them to the id of some other control.
  bool nextId(uint32_t &id) {
    intptr_t value = 0;
    if (!next(value) || value < 0 || value > intptr_t{std::numeric_limits<uint32_t>::max()}) {
      return false;
    }
    id = static_cast<uint32_t>(value);
    return true;
  }
  // A 0 where the layout puts an end of list.
  bool nextEnd() {
    // The token is consumed even when it is not 0, so after a failure the reader no longer stands
    // at a known place.
    intptr_t value = 0;
    return next(value) && value == 0;
  }
  // Appends ids up to a 0, which is consumed too: 5, 6, 0 gives two ids. An immediate 0 is a valid
  // empty list, and id 0 can never be a member.
  bool nextIdList(std::vector<uint32_t> &ids) {
    for (;;) {
      uint32_t id = 0;
      if (!nextId(id)) return false;
      if (id == 0) return true;
      ids.push_back(id);
    }
  }
  size_t position() const { return position_; }

 private:
  const LWXPanelHint *hints_;
  size_t position_ = 0;
};

// Creates the group on first mention, so its label and its member list may come in either order.
// The reference holds only until another group is added, since the vector may move its elements.
PanelGroup &groupFor(PanelModel &model, uint32_t id) {
  for (PanelGroup &group : model.groups) {
    if (group.id == id) return group;
  }
  PanelGroup &group = model.groups.emplace_back();
  group.id = id;
  return group;
}

// The token is the address of a null-terminated array of C strings, which are copied. A null
// address fails, while an array whose first entry is null succeeds and leaves texts empty.
bool readTexts(intptr_t token, std::vector<std::string> &texts) {
  const auto *list = reinterpret_cast<const char *const *>(token);
  if (!list) return false;
  texts.clear();
  for (size_t i = 0; list[i]; ++i) {
    // Checked after the null test, so exactly kMaxChoices entries still pass and one more fails.
    if (i >= kMaxChoices) return false;
    texts.emplace_back(list[i]);
  }
  return true;
}

// One role, its code already read. False when its values do not follow the layout.
bool applyRole(PanelModel &model, intptr_t role, HintReader &in, std::string &problem) {
  uint32_t id = 0;
  intptr_t value = 0;
  // Looks up whatever id holds at the time of the call, so the id must be read first. The problem
  // it sets replaces the general layout message in applyPanelHints.
  auto control = [&]() -> PanelControl * {
    PanelControl *found = findControl(model, id);
    if (!found) problem = "names no control " + hexId(id);
    return found;
  };
  switch (role) {
    case XPH_LABEL: {
      // A null text is turned down here because building a std::string from a null pointer is
      // undefined.
      if (!in.nextId(id) || !in.next(value) || !value || !in.nextEnd()) return false;
      const char *text = reinterpret_cast<const char *>(value);
      if (id == 0) {
        model.title = text;
      } else if (PanelControl *c = findControl(model, id)) {
        c->label = text;
      } else {
        // An id that no control has is taken as a group's. A control label read before its control
        // was added would therefore create a group of that id instead.
        groupFor(model, id).label = text;
      }
      return true;
    }
    case XPH_BUTNOTIFY: {
      // This role has no closing 0. Asking for one would swallow the code of the next role and put
      // the rest of the list out of step.
      if (!in.nextId(id) || !in.next(value)) return false;
      PanelControl *c = control();
      if (!c) return false;
      c->onClick = reinterpret_cast<LWXPanelBtnClickFunc *>(value);
      return true;
    }
    case XPH_DIVADD: {
      if (!in.nextId(id) || !in.nextEnd()) return false;
      PanelControl *c = control();
      if (!c) return false;
      c->dividerAfter = true;
      return true;
    }
    case XPH_STRLIST: {
      if (!in.nextId(id) || !in.next(value) || !in.nextEnd()) return false;
      PanelControl *c = control();
      if (!c) return false;
      if (!readTexts(value, c->choices)) {
        problem = "has no entries, or too many";
        return false;
      }
      return true;
    }
    case XPH_GROUP: {
      if (!in.nextId(id)) return false;
      std::vector<uint32_t> members;
      if (!in.nextIdList(members)) return false;
      // A second hint for the same group replaces its members but keeps its label; XPH_TABS
      // instead adds a new tab set each time.
      groupFor(model, id).members = std::move(members);
      return true;
    }
    case XPH_TABS: {
      if (!in.nextId(id)) return false;
      PanelTabs tabs;
      tabs.id = id;
      if (!in.nextIdList(tabs.groups)) return false;
      model.tabs.push_back(std::move(tabs));
      return true;
    }
    case XPH_DESTROYNOTIFY: {
      if (!in.next(value) || !in.nextEnd()) return false;
      model.onDestroy = reinterpret_cast<LWXPanelDestroyNotifyFunc *>(value);
      return true;
    }
    case XPH_ENABLEMSG_IF: {
      EnableRule rule;
      // Two zeros stand between the message and the targets, and the target list then has its own
      // end. Neither controller nor targets are checked against the model, so they may name groups
      // listed later.
      if (!in.nextId(rule.controller) || !in.next(value) || !in.nextEnd() || !in.nextEnd()) {
        return false;
      }
      rule.message = value ? reinterpret_cast<const char *>(value) : "";
      if (!in.nextIdList(rule.targets)) return false;
      model.rules.push_back(std::move(rule));
      return true;
    }
    case XPH_MINMAXSTEP: {
      intptr_t minimum = 0, maximum = 0, step = 0;
      // Exactly three values follow the id, with no closing 0.
      if (!in.nextId(id) || !in.next(minimum) || !in.next(maximum) || !in.next(step)) return false;
      PanelControl *c = control();
      if (!c) return false;
      c->hasRange = true;
      c->minimum = static_cast<int>(minimum);
      c->maximum = static_cast<int>(maximum);
      c->step = static_cast<int>(step);
      return true;
    }
    case XPH_DRAWAREA: {
      intptr_t flags = 0;
      // The 0 comes before the flags here, not after them.
      if (!in.nextId(id) || !in.nextEnd() || !in.next(flags)) return false;
      PanelControl *c = control();
      if (!c) return false;
      c->drawFlags = static_cast<int>(flags);
      return true;
    }
    case XPH_DRAWFUNC: {
      if (!in.nextId(id) || !in.next(value)) return false;
      PanelControl *c = control();
      if (!c) return false;
      c->onDraw = reinterpret_cast<LWXPanelDrawFunc *>(value);
      return true;
    }
    case XPH_HIDE: {
      // The layout is fixed as id, -1, 0, 0; other values mean the list is out of step.
      if (!in.nextId(id) || !in.next(value) || value != -1 || !in.nextEnd() || !in.nextEnd()) {
        return false;
      }
      PanelControl *c = control();
      if (!c) return false;
      c->hidden = true;
      return true;
    }
    default:
      problem = "is not a role this panel knows";
      return false;
  }
}

// Searches depth first through groups and tab sets. If tab set 1 holds group 2 and that holds
// control 3, asking 1 for 3 finds no direct match, descends into 2 and answers true. A group does
// not count as holding itself, and a branch that goes too deep answers false.
bool groupHolds(const PanelModel &model, uint32_t groupId, uint32_t id, int depth) {
  if (depth > kMaxNesting) return false;
  for (const PanelGroup &group : model.groups) {
    if (group.id != groupId) continue;
    for (uint32_t member : group.members) {
      if (member == id || groupHolds(model, member, id, depth + 1)) return true;
    }
  }
  for (const PanelTabs &tabs : model.tabs) {
    if (tabs.id != groupId) continue;
    for (uint32_t group : tabs.groups) {
      if (group == id || groupHolds(model, group, id, depth + 1)) return true;
    }
  }
  return false;
}

bool ruleCovers(const PanelModel &model, const EnableRule &rule, uint32_t id) {
  for (uint32_t target : rule.targets) {
    // The direct comparison is needed for targets that are plain controls, since groupHolds looks
    // only inside groups and tab sets.
    if (target == id || groupHolds(model, target, id, 0)) return true;
  }
  return false;
}

// Null when the control has no value the tool will hand out.
const void *valueAddress(const PanelModel &model, const PanelControl &control) {
  // The get callback is asked only about ids that the data description named.
  if (!model.get || !control.described) return nullptr;
  return model.get(model.instance, control.id);
}

void drawLineInto(LWXPDrAreaID area, int palette, int x0, int y0, int x1, int y1) {
  if (!area) return;
  // The area handle is the PanelDrawing that drawControl passed to the callback, cast back.
  reinterpret_cast<PanelDrawing *>(area)->lines.push_back({palette, x0, y0, x1, y1});
}

}  // namespace

void addPanelControls(PanelModel &model, const LWXPanelControl *controls) {
  if (!controls) return;
  // The bound is tested before the entry is read, so nothing past it is touched. Calling this
  // again appends; with duplicate ids, findControl returns the earlier control.
  for (size_t i = 0; i < kMaxControls && controls[i].cid != 0; ++i) {
    PanelControl control;
    control.id = controls[i].cid;
    control.label = controls[i].label ? controls[i].label : "";
    control.controlClass = controls[i].ctrlclass ? controls[i].ctrlclass : "";
    model.controls.push_back(std::move(control));
  }
}

void describePanel(PanelModel &model, const LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                   LWXPanelSetFunc *set) {
  // The callbacks are replaced even when there is no description, and passing null for them leaves
  // the panel without readable or writable values.
  model.get = get;
  model.set = set;
  if (!data) return;
  for (size_t i = 0; i < kMaxControls && data[i].vid != 0; ++i) {
    PanelControl *control = findControl(model, data[i].vid);
    if (!control) continue;
    control->described = true;
    control->dataName = data[i].name ? data[i].name : "";
    control->dataType = data[i].datatype ? data[i].datatype : "";
  }
}

// Hints are applied as they are read, so after a failure those before the bad one remain in the
// model. A null list counts as an empty one.
bool applyPanelHints(PanelModel &model, const LWXPanelHint *hints, std::string &error) {
  if (!hints) return true;
  HintReader in(hints);
  for (;;) {
    // Taken before the role is read, so the message gives the zero-based index of the role's own
    // token.
    const size_t start = in.position();
    intptr_t role = 0;
    if (!in.next(role)) {
      error = "the hint list has no end";
      return false;
    }
    // Seen as the end only where a role is expected; the end marks inside a role are consumed by
    // applyRole.
    if (role == XPH_END) return true;
    std::string problem;
    if (!applyRole(model, role, in, problem)) {
      if (problem.empty()) problem = "does not follow its layout";
      error = std::string("hint ") + roleName(role) + " at token " + std::to_string(start) + " " +
              problem;
      return false;
    }
  }
}

// The pointer leads into model.controls and is no longer valid once controls are added.
PanelControl *findControl(PanelModel &model, uint32_t id) {
  for (PanelControl &control : model.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

const PanelControl *findControl(const PanelModel &model, uint32_t id) {
  // The search itself changes nothing, and the result becomes const again on return, so the cast
  // only avoids a second copy of the loop.
  return findControl(const_cast<PanelModel &>(model), id);
}

const PanelGroup *findGroup(const PanelModel &model, uint32_t id) {
  for (const PanelGroup &group : model.groups) {
    if (group.id == id) return &group;
  }
  return nullptr;
}

const PanelControl *findControlByDataName(const PanelModel &model, const std::string &dataName) {
  for (const PanelControl &control : model.controls) {
    // Without the described test, an empty dataName would match the first control that has no
    // description.
    if (control.described && control.dataName == dataName) return &control;
  }
  return nullptr;
}

const PanelControl *findButton(const PanelModel &model, const std::string &dataName) {
  for (const PanelControl &control : model.controls) {
    if (control.onClick && control.described && control.dataName == dataName) return &control;
  }
  return nullptr;
}

// The order decides. A "vButton" stays a button even with a draw callback, while an "integer"
// control with one becomes a thumbnail and so has no value. The kind can therefore change when
// hints are applied.
ControlKind controlKind(const PanelControl &control) {
  const std::string &type = control.controlClass;
  if (type == "vButton") return ControlKind::button;
  if (type == "dThumbnail" || control.onDraw) return ControlKind::thumbnail;
  if (type == "iPopChoice") return ControlKind::choice;
  if (type == "integer") return ControlKind::integer;
  if (type == "iBoolean") return ControlKind::boolean;
  if (type == "distance") return ControlKind::distance;
  if (type == "percent") return ControlKind::percent;
  if (type == "angle") return ControlKind::angle;
  if (type == "float") return ControlKind::real;
  return ControlKind::unknown;
}

ValueKind valueKind(const PanelControl &control) {
  if (!control.described) return ValueKind::none;
  // Lists every kind without a default, so that compilers that warn about unhandled enumerators
  // point here when one is added.
  switch (controlKind(control)) {
    case ControlKind::choice:
    case ControlKind::integer:
    case ControlKind::boolean:
      return ValueKind::integer;
    case ControlKind::distance:
    case ControlKind::percent:
    case ControlKind::angle:
    case ControlKind::real:
      return ValueKind::real;
    case ControlKind::button:
    case ControlKind::thumbnail:
    case ControlKind::unknown:
      break;
  }
  return ValueKind::none;
}

std::optional<int32_t> integerValue(const PanelModel &model, uint32_t id) {
  const PanelControl *control = findControl(model, id);
  if (!control || valueKind(*control) != ValueKind::integer) return std::nullopt;
  const void *address = valueAddress(model, *control);
  if (!address) return std::nullopt;
  int32_t value = 0;
  // Copying the bytes puts no alignment demand on the tool's address. An empty result means there
  // is no value to read, which is different from a value of 0.
  std::memcpy(&value, address, sizeof value);
  return value;
}

std::optional<double> realValue(const PanelModel &model, uint32_t id) {
  const PanelControl *control = findControl(model, id);
  if (!control || valueKind(*control) != ValueKind::real) return std::nullopt;
  const void *address = valueAddress(model, *control);
  if (!address) return std::nullopt;
  double value = 0;
  std::memcpy(&value, address, sizeof value);
  return value;
}

std::vector<uint32_t> ungroupedControls(const PanelModel &model) {
  std::vector<uint32_t> ids;
  for (const PanelControl &control : model.controls) {
    // groupHolds descends, so a control inside a nested group counts as grouped too.
    const bool grouped = std::any_of(model.groups.begin(), model.groups.end(), [&](const auto &g) {
      return groupHolds(model, g.id, control.id, 0);
    });
    if (!grouped) ids.push_back(control.id);
  }
  return ids;
}

// Rules are tried in hint order and the first with a zero controller wins; a non-zero controller
// only moves on to the next rule. A controller without a readable value disables nothing.
const EnableRule *disablingRule(const PanelModel &model, uint32_t id) {
  for (const EnableRule &rule : model.rules) {
    if (!ruleCovers(model, rule, id)) continue;
    if (const auto integer = integerValue(model, rule.controller)) {
      if (*integer == 0) return &rule;
    } else if (const auto real = realValue(model, rule.controller)) {
      if (*real == 0.0) return &rule;
    }
  }
  return nullptr;
}

// True means the tool was asked, not that it agreed: that is in result, which stays untouched on
// false. No bounds are applied here; enterInteger does that. The tool gets the address of a local,
// valid only during the call.
bool setIntegerValue(PanelModel &model, uint32_t id, int32_t value, int &result) {
  const PanelControl *control = findControl(model, id);
  if (!control || valueKind(*control) != ValueKind::integer || !model.set) return false;
  result = model.set(model.instance, id, &value);
  return true;
}

bool setRealValue(PanelModel &model, uint32_t id, double value, int &result) {
  const PanelControl *control = findControl(model, id);
  if (!control || valueKind(*control) != ValueKind::real || !model.set) return false;
  result = model.set(model.instance, id, &value);
  return true;
}

// A stored 0.35 shows as 35 for a percent; kinds without a unit of their own pass through
// unchanged.
double shownValue(ControlKind kind, double stored) {
  switch (kind) {
    case ControlKind::percent:
      return stored * 100;
    case ControlKind::angle:
      return stored * (180 / kToolPi);
    default:
      return stored;
  }
}

double storedValue(ControlKind kind, double shown) {
  switch (kind) {
    case ControlKind::percent:
      return shown / 100;
    case ControlKind::angle:
      return shown * (kToolPi / 180);
    default:
      return shown;
  }
}

// Three choices give 0 to 2. No choices give 0 to -1, which no index can meet, so every entry is
// turned down. A range hint on a choice or a boolean is ignored.
ValueRange valueRange(const PanelControl &control) {
  ValueRange range;
  if (controlKind(control) == ControlKind::choice) {
    range = {true, 0, static_cast<double>(control.choices.size()) - 1};
  } else if (controlKind(control) == ControlKind::boolean) {
    range = {true, 0, 1};
  } else if (control.hasRange) {
    range = {true, static_cast<double>(control.minimum), static_cast<double>(control.maximum)};
  }
  return range;
}

PanelEdit enterInteger(PanelModel &model, uint32_t id, int32_t value, RangeUse use) {
  // Starts as wrongKind, which is also what the early returns and a missing set callback report.
  PanelEdit edit;
  const PanelControl *control = findControl(model, id);
  if (!control || valueKind(*control) != ValueKind::integer) return edit;
  const ValueRange range = valueRange(*control);
  int32_t given = value;
  const ControlKind kind = controlKind(*control);
  // An index is never moved to the nearest bound, since that would pick an entry nobody asked for.
  // The use argument has no effect on these kinds.
  if (kind == ControlKind::choice || kind == ControlKind::boolean) {
    if (!range.bounded || value < range.minimum || value > range.maximum) {
      edit.outcome = PanelEdit::Outcome::noEntry;
      return edit;
    }
  } else if (range.bounded) {
    // With a range of 1 to 10, entering 15 hands over 10 and reports held; under minimumOnly 15
    // goes through as stored. The casts are exact because the bounds came from ints.
    if (value < range.minimum) given = static_cast<int32_t>(range.minimum);
    if (value > range.maximum && use == RangeUse::whole) given = static_cast<int32_t>(range.maximum);
  }
  if (!setIntegerValue(model, id, given, edit.result)) return edit;
  // Refusal is tested first, so a bound that the tool turns down is reported as refused, not as
  // held.
  edit.outcome = edit.result == LWXPRC_NONE ? PanelEdit::Outcome::refused
                 : given != value           ? PanelEdit::Outcome::held
                                            : PanelEdit::Outcome::stored;
  return edit;
}

PanelEdit enterReal(PanelModel &model, uint32_t id, double value, ValueUnit unit, RangeUse use) {
  PanelEdit edit;
  const PanelControl *control = findControl(model, id);
  if (!control || valueKind(*control) != ValueKind::real) return edit;
  // Has to come before the bounds, because a NaN fails every comparison and std::max would pass it
  // on to the tool.
  if (!std::isfinite(value)) {
    edit.outcome = PanelEdit::Outcome::refused;
    return edit;
  }
  // Converted before bounding because ranges are in the stored unit: 150 shown percent becomes
  // 1.5, and a maximum of 1 then holds it at 1.
  const double stored = unit == ValueUnit::shown ? storedValue(controlKind(*control), value) : value;
  const ValueRange range = valueRange(*control);
  double given = stored;
  if (range.bounded) {
    given = std::max(given, range.minimum);
    if (use == RangeUse::whole) given = std::min(given, range.maximum);
  }
  if (!setRealValue(model, id, given, edit.result)) return edit;
  // Compared with stored, not value, so that a mere change of unit does not count as held.
  edit.outcome = edit.result == LWXPRC_NONE ? PanelEdit::Outcome::refused
                 : given != stored          ? PanelEdit::Outcome::held
                                            : PanelEdit::Outcome::stored;
  return edit;
}

bool pressButton(PanelModel &model, uint32_t id) {
  const PanelControl *control = findControl(model, id);
  if (!control || !control->onClick) return false;
  control->onClick(model.id, id);
  return true;
}

int drawAreaSide(const PanelControl &control) {
  // Tests just this one bit, so other flags do not affect the size.
  return (control.drawFlags & XPDRAW_LARGE) ? kLargeDrawSide : kDefaultDrawSide;
}

bool drawControl(PanelModel &model, uint32_t id, PanelDrawing &drawing, int width, int height) {
  const PanelControl *control = findControl(model, id);
  if (!control || !control->onDraw) return false;
  // The drawing is reset before the callback adds to it, so one PanelDrawing can be reused without
  // keeping old lines.
  drawing.width = width;
  drawing.height = height;
  drawing.lines.clear();
  control->onDraw(model.id, id, reinterpret_cast<LWXPDrAreaID>(&drawing), drawing.width,
                  drawing.height);
  return true;
}

LWXPDrawFuncs *panelDrawFuncs() {
  // One static table serves every panel, so the pointer stays valid for as long as the tool may
  // keep it.
  static LWXPDrawFuncs funcs{drawLineInto};
  return &funcs;
}
