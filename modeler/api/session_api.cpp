// The library's sessions: the module loaded and its tool driven through the
// same HostSession as the command line, with the panel, grow, preview and
// the preset shelf.
#include "swardsmith/api.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/api_mesh.h"
#include "api/api_status.h"
#include "loader/module_loader.h"
#include "services/panel_model.h"
#include "session/added_geometry.h"
#include "session/build_report.h"
#include "session/seed_choice.h"
#include "session/host_session.h"

namespace {

// Matched exactly against the panel's labels. It both finds the control and marks the one whose
// choice is remembered across scenes.
constexpr char kDensityMapLabel[] = "Density map";

// libswardsmith's own directory, where the install puts the module too.
std::string moduleBesideLibrary() {
  // dladdr tells which loaded file holds an address, so this function's own address leads to the
  // library. When that fails, the bare module name is left for the loader to find.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void *>(&moduleBesideLibrary), &info) || !info.dli_fname) {
    return kModuleFile;
  }
  const std::string library = info.dli_fname;
  const size_t slash = library.find_last_of('/');
  // A library at "/opt/lib/x.so" gives "/opt/lib/" and the module's name; a path without a slash
  // gives "./" and the name.
  return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/" +
         kModuleFile;
}

// One session at a time for the whole process. It is set once an open has succeeded and cleared by
// close. It has no lock, so open and close must not run at the same time on different threads.
bool sessionOpen = false;

}  // namespace

// What the session shows of the panel, copied when the tool starts so that the
// caller's strings stay put while the tool runs.
struct ControlEntry {
  PanelControl control;
  std::string group;
  // Stays 0 for a control that has no value.
  double defaultValue = 0;
};

// started means the tool is active with a panel listed; captured means the capture build has run
// since the last change of a setting. Changing a setting drops captured, finishing the tool drops
// both, and the next call that needs a step runs it again. The strings, names and meshes handed to
// the caller live here, so they last no longer than the session.
struct swardsmith_session {
  std::unique_ptr<HostSession> host;
  swardsmith_mesh foreground;
  std::optional<swardsmith_mesh> background;
  bool started = false;
  bool captured = false;
  std::string captureProblem;  // the tool's message when it found nothing to grow on
  std::vector<ControlEntry> controls;
  bool defaultsKnown = false;
  std::vector<double> defaults;  // per control, from the first start
  std::string densityChoice;    // chosen again at every start
  bool densityMissing = false;  // the ground lacks the chosen map
  std::optional<swardsmith_mesh> result;
  uint64_t resultBlades = 0;
  int32_t resultSeed = 0;  // drawn for "Random seed" 0; 0 when the settings held one
  std::vector<PreviewLine> preview;
  std::vector<std::string> presetNames;
  std::string text;  // the last string handed out that has no other home
  std::vector<std::string> messages;
};

namespace {

// Joins the messages from the given index on: with "a", "b", "c" and from 1 the answer is "b; c".
// Callers note the message count before a step and pass it here to get that step's messages.
std::string lastMessages(const swardsmith_session &session, size_t from) {
  std::string text;
  for (size_t i = from; i < session.messages.size(); ++i) {
    text += (text.empty() ? "" : "; ") + session.messages[i];
  }
  return text;
}

// Empty both for a control that holds no value and for one whose value could not be read.
std::optional<double> controlValue(const PanelModel &panel, const PanelControl &control) {
  switch (valueKind(control)) {
    case ValueKind::integer:
      if (auto value = integerValue(panel, control.id)) return double(*value);
      return std::nullopt;
    case ValueKind::real:
      return realValue(panel, control.id);
    case ValueKind::none:
      return std::nullopt;
  }
  return std::nullopt;
}

// The first group that lists the control wins; a control in no group gets an empty text.
std::string groupOf(const PanelModel &panel, uint32_t id) {
  for (const PanelGroup &group : panel.groups) {
    if (std::find(group.members.begin(), group.members.end(), id) != group.members.end()) {
      return group.label;
    }
  }
  return "";
}

// Runs at every start of the tool and rebuilds the list, which ends the string pointers
// swardsmith_control_info handed out from the old one.
void listControls(swardsmith_session &session) {
  const PanelModel &panel = *session.host->panel();
  session.controls.clear();
  for (const PanelControl &control : panel.controls) {
    session.controls.push_back({control, groupOf(panel, control.id), 0.0});
  }
  // Read once, at the first start. Setting a value needs a started tool, so no change made through
  // this session can have reached the panel yet; later starts keep these numbers.
  if (!session.defaultsKnown) {
    session.defaults.clear();
    for (const PanelControl &control : panel.controls) {
      session.defaults.push_back(controlValue(panel, control).value_or(0.0));
    }
    session.defaultsKnown = true;
  }
  // Paired by position, not by id. A control beyond the recorded defaults keeps 0.
  for (size_t i = 0; i < session.controls.size() && i < session.defaults.size(); ++i) {
    session.controls[i].defaultValue = session.defaults[i];
  }
}

int chooseDensityMap(swardsmith_session &session, const std::string &label);
const ControlEntry *findEntry(const swardsmith_session &session, const std::string &name);
int setInteger(swardsmith_session &session, const PanelControl &control, int32_t value);

// Activation on the scene as given, the panel listed, the density map chosen.
int startTool(swardsmith_session &session) {
  // Does nothing when the tool is already running, so entry points can call it freely before they
  // touch the panel.
  if (session.started) return SWARDSMITH_OK;
  // The host gets a copy. What a build adds goes into that copy, and the next start begins again
  // from the caller's ground.
  Scene scene = session.foreground.scene;
  int background = -1;
  if (session.background) {
    // The template becomes the second layer: index 1 counted from 0, but layer number 2 counted
    // from 1. This relies on the foreground scene holding a single layer.
    scene.layers.push_back(meshLayer(*session.background));
    scene.layers.back().number = 2;
    background = 1;
  }
  std::string error;
  if (!session.host->setScene(std::move(scene), 0, background, error) ||
      !session.host->activate(error)) {
    return fail(SWARDSMITH_ERROR_MODULE, error);
  }
  // Activation has succeeded by now but started is still false, so stopTool would do nothing; the
  // host is finished directly.
  if (!session.host->panel()) {
    session.host->finish();
    return fail(SWARDSMITH_ERROR_MODULE, "module " + session.host->module().path() + " made no panel");
  }
  session.started = true;
  session.captured = false;
  // Has to come before the density map is chosen, since that looks the control up in this list.
  listControls(session);
  session.densityMissing = false;
  if (!session.densityChoice.empty()) {
    const std::string label = session.densityChoice;
    // A missing map does not fail the start. The panel has to stay reachable so that the caller
    // can pick another map; captureScene reports the problem instead.
    if (chooseDensityMap(session, label) != SWARDSMITH_OK) {
      // Not left pointing at whatever map the new ground lists at that place;
      // growing fails until another map (or none) is chosen.
      session.densityMissing = true;
      // Entry 0 is the one swardsmith_set_value remembers as no chosen map. densityChoice keeps
      // the name, so a later scene that has the map gets it back.
      if (const ControlEntry *entry = findEntry(session, kDensityMapLabel)) setInteger(session, entry->control, 0);
    }
  }
  return SWARDSMITH_OK;
}

// The capture build the tool asks for first; fails when it found nothing to grow on.
int captureScene(swardsmith_session &session) {
  if (const int status = startTool(session); status != SWARDSMITH_OK) return status;
  if (!session.captured) {
    // Both counts are taken before settling so that only this capture's trouble is seen: 2 errors
    // before and 3 after means the capture raised one.
    const size_t before = session.messages.size();
    const size_t errorsBefore = session.host->services().messages.errorCount();
    session.host->settle();
    // Set even when the capture went wrong. The problem text is kept, so asking again gives the
    // same failure without another build until a setting or the scene changes.
    session.captured = true;
    session.captureProblem.clear();
    if (session.host->services().messages.errorCount() > errorsBefore) {
      session.captureProblem = lastMessages(session, before);
    }
  }
  if (!session.captureProblem.empty()) {
    return fail(SWARDSMITH_ERROR_NO_POLYGONS, session.captureProblem);
  }
  // Checked after the capture's own problem, so ground with nothing to grow on is reported ahead
  // of a missing map.
  if (session.densityMissing) {
    return fail(SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP,
                "the ground has no weight map \"" + session.densityChoice +
                    "\", the chosen density map; choose another map or none");
  }
  return SWARDSMITH_OK;
}

// The list of controls and the last result are left alone, so both can still be read after the
// tool has stopped.
void stopTool(swardsmith_session &session) {
  if (!session.started) return;
  session.host->finish();
  session.started = false;
  session.captured = false;
}

// Looks in three passes over the whole list: a label beats a data name, and a data name beats an
// id. Among equal labels the first control wins.
const ControlEntry *findEntry(const swardsmith_session &session, const std::string &name) {
  for (const ControlEntry &entry : session.controls) {
    if (entry.control.label == name) return &entry;
  }
  for (const ControlEntry &entry : session.controls) {
    if (entry.control.described && entry.control.dataName == name) return &entry;
  }
  char id[16];
  for (const ControlEntry &entry : session.controls) {
    // The id has to be written just so, in lower case and padded to four digits: 26 is found as
    // "0x001a", not as "0x1A".
    std::snprintf(id, sizeof id, "0x%04x", entry.control.id);
    if (name == id) return &entry;
  }
  return nullptr;
}

// The control, with the tool started; null (with the failure kept) when there is none.
const ControlEntry *controlNamed(swardsmith_session &session, const char *name, int &status) {
  status = name ? startTool(session) : nullArgument("the control's name");
  if (status != SWARDSMITH_OK) return nullptr;
  const ControlEntry *entry = findEntry(session, name);
  if (!entry) {
    status = fail(SWARDSMITH_ERROR_UNKNOWN_CONTROL,
                  "the tool's panel has no control \"" + std::string(name) + "\"");
  }
  return entry;
}

int setInteger(swardsmith_session &session, const PanelControl &control, int32_t value) {
  int result = LWXPRC_NONE;
  // False means the control cannot take a whole number. A true answer with the result still
  // LWXPRC_NONE means the tool refused this value, so the two get different messages.
  if (!setIntegerValue(*session.host->panel(), control.id, value, result)) {
    return fail(SWARDSMITH_ERROR_VALUE, "\"" + control.label + "\" takes no whole number");
  }
  if (result == LWXPRC_NONE) {
    return fail(SWARDSMITH_ERROR_VALUE,
                "the tool did not accept " + std::to_string(value) + " for \"" + control.label + "\"");
  }
  // The capture was made with the old setting, so the next grow or preview has to run it again.
  session.captured = false;
  return SWARDSMITH_OK;
}

std::string quotedChoices(const PanelControl &control) {
  std::string list;
  for (const std::string &choice : control.choices) list += (list.empty() ? "\"" : ", \"") + choice + "\"";
  return list.empty() ? "none" : list;
}

// A pop-up's value is the position of its entry: with the entries "none", "a", "b" the label "b"
// sets 2. The label must match exactly.
int chooseEntry(swardsmith_session &session, const PanelControl &control, const std::string &label) {
  const auto entry = std::find(control.choices.begin(), control.choices.end(), label);
  if (entry == control.choices.end()) {
    // A density map that is not there gets its own status, so a caller can tell a ground without
    // the map from a wrong entry in another pop-up.
    const bool densityMap = control.label == kDensityMapLabel;
    return fail(densityMap ? SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP : SWARDSMITH_ERROR_VALUE,
                densityMap ? "the ground has no weight map \"" + label + "\"; the choices: " +
                                 quotedChoices(control)
                           : "\"" + control.label + "\" has no entry \"" + label +
                                 "\"; the entries: " + quotedChoices(control));
  }
  return setInteger(session, control, static_cast<int32_t>(entry - control.choices.begin()));
}

int chooseDensityMap(swardsmith_session &session, const std::string &label) {
  const ControlEntry *entry = findEntry(session, kDensityMapLabel);
  if (!entry) return fail(SWARDSMITH_ERROR_UNKNOWN_CONTROL, "the tool's panel has no density map choice");
  return chooseEntry(session, entry->control, label);
}

// Passes a monitor's progress to the caller's callback.
class CallbackProgress : public ProgressView {
 public:
  CallbackProgress(swardsmith_progress_fn progress, void *user) : progress_(progress), user_(user) {}
  // The callback's answer is dropped here; a wish to stop counts from the next advance on.
  void started(const MonitorProgress &progress) override { report(progress); }
  bool advanced(const MonitorProgress &progress) override { return report(progress); }

 private:
  bool report(const MonitorProgress &progress) {
    // A non-zero answer from the callback becomes true. Without a callback the answer is false and
    // the build runs on.
    return progress_ && progress_(user_, progress.title.c_str(), progress.done, progress.total) != 0;
  }
  swardsmith_progress_fn progress_;
  void *user_;
};

// Captures the scene, presses the tool's button, cuts the new geometry out of the host's scene and
// stops the tool. Since the tool is stopped afterwards, the next call that needs the panel starts
// it again and lists the controls anew.
int grow(swardsmith_session &session, swardsmith_progress_fn progress, void *user) {
  // Dropped before anything can fail, so a failed grow does not leave an older result to be taken
  // for its own. Pointers from swardsmith_result end here.
  session.result.reset();
  session.resultBlades = 0;
  session.resultSeed = 0;
  if (const int status = captureScene(session); status != SWARDSMITH_OK) return status;
  HostSession &host = *session.host;
  CallbackProgress view(progress, user);
  host.setProgressView(&view);
  // Taken after the capture and before the press, so that what lies beyond the mark is what the
  // press added.
  const LayerMark mark = host.foregroundMark();
  const int32_t requested = requestedBlades(host);
  // When a seed is drawn, it stands in the panel just for the press and is taken out again below,
  // so the caller's setting stays as it was. The number is kept for resultSeed.
  const std::optional<int32_t> chosenSeed =
      host.panel() ? replaceNewLayoutSeed(*host.panel()) : std::nullopt;
  // Keeps the capture build out of the blade counts.
  host.resetCounts();
  const size_t before = session.messages.size();
  const size_t errorsBefore = host.services().messages.errorCount();
  const bool pressed = host.pressMakeGrass();
  // The view is a local of this call, so it is detached as soon as the press returns.
  host.setProgressView(nullptr);
  if (chosenSeed && host.panel()) restoreNewLayoutSeed(*host.panel());
  if (!pressed) {
    stopTool(session);
    return fail(SWARDSMITH_ERROR_MODULE, "module " + host.module().path() + " has no \"Make grass\" button");
  }
  // Copied while the tool is still running, since the paths below stop it before they use the
  // numbers.
  const BuildCounts counts = host.counts();
  // A build the host could not hold is no result, as the command line
  // writes none; one the tool says fell short is its error below.
  if (counts.outOfMemory) {
    stopTool(session);
    return fail(SWARDSMITH_ERROR_OUT_OF_MEMORY, incompleteBuildText(counts, requested));
  }
  swardsmith_mesh grass;
  // Has to happen before stopTool, as the grass is read from the host's scene.
  takeFirstLayer(addedGeometry(host.scene(), host.foregroundIndex(), mark), grass);
  const bool toolFailed = host.services().messages.errorCount() > errorsBefore;
  // The grass stays out of the ground: the next grow starts from the scene as given.
  stopTool(session);
  // A tool error outranks a cancel and leaves no result, while the messages since before the press
  // become the error text.
  if (toolFailed) return fail(SWARDSMITH_ERROR_TOOL, lastMessages(session, before));
  // Stored before the cancel test, so a cancelled grow answers SWARDSMITH_CANCELLED and still
  // leaves the blades made so far in swardsmith_result.
  session.result = std::move(grass);
  session.resultBlades = counts.blades;
  session.resultSeed = chosenSeed.value_or(0);
  if (counts.cancelled) {
    return fail(SWARDSMITH_CANCELLED, "cancelled after " + std::to_string(counts.blades) + " blades");
  }
  return SWARDSMITH_OK;
}

// For the entry points that answer a value: the tool started, or false.
bool started(swardsmith_session *session) {
  return session && guarded([&]() -> int { return startTool(*session); }) == SWARDSMITH_OK;
}

}  // namespace

extern "C" {

// A null module_path loads the module beside this library. On success the caller owns the session
// and ends it with swardsmith_close.
int swardsmith_open(const char *module_path, swardsmith_session **out) {
  return guarded([&]() -> int {
    if (!out) return nullArgument("the session pointer");
    *out = nullptr;
    // The result pointer is already null here, so a refused open does not hand back the session
    // that is in the way.
    if (sessionOpen) return fail(SWARDSMITH_ERROR_BUSY, "another session is open; close it first");
    auto session = std::make_unique<swardsmith_session>();
    resetMesh(session->foreground);
    std::string error;
    session->host = HostSession::open(module_path ? module_path : moduleBesideLibrary(), error);
    if (!session->host) return fail(SWARDSMITH_ERROR_MODULE, error);
    // The display function needs a plain pointer, since the unique_ptr gives the session up below.
    // The session stays at the same address, so the pointer holds after the release.
    swardsmith_session *raw = session.get();
    session->host->services().messages.setDisplay([raw](const HostMessage &message) {
      // A message comes in two parts; an empty second part adds no trailing space.
      raw->messages.push_back(message.second.empty() ? message.first : message.first + " " + message.second);
    });
    // Set after everything that can fail, so a failed open does not block the next try.
    sessionOpen = true;
    *out = session.release();
    return SWARDSMITH_OK;
  });
}

// Ends every pointer handed out from the session. An exception from the teardown stays here, and
// the flag is cleared even then, so that another session can be opened. Null leaves the flag
// alone.
void swardsmith_close(swardsmith_session *session) {
  if (!session) return;
  try {
    delete session;
  } catch (...) {
  }
  sessionOpen = false;
}

int swardsmith_set_scene(swardsmith_session *session, const swardsmith_mesh *foreground,
                         const swardsmith_mesh *background) {
  return guarded([&]() -> int {
    if (!session || !foreground) return nullArgument(session ? "the foreground mesh" : "the session");
    // Both meshes are copied before the running tool is stopped, so a failed copy leaves the
    // session on its old scene. The caller may free or change its own meshes afterwards.
    swardsmith_mesh copy = *foreground;
    std::optional<swardsmith_mesh> templateCopy;
    if (background) templateCopy = *background;
    // startTool returns at once for a running tool, so without this stop the new scene would not
    // reach the host.
    stopTool(*session);
    session->foreground = std::move(copy);
    // A null background clears the one set before.
    session->background = std::move(templateCopy);
    // Started right away so that a problem with the scene is reported by this call. The new scene
    // stays set even when the start fails.
    return startTool(*session);
  });
}

int swardsmith_set_shelf(swardsmith_session *session, const char *directory) {
  if (!session || !directory) return nullArgument(session ? "the directory" : "the session");
  // The tool is not started or restarted for this.
  return guarded([&]() -> int {
    session->host->services().shelf.setDirectory(directory);
    return SWARDSMITH_OK;
  });
}

const char *swardsmith_shelf_directory(swardsmith_session *session) {
  return session ? session->host->services().shelf.directory().c_str() : nullptr;
}

const char *swardsmith_panel_title(swardsmith_session *session) {
  // Null when the tool cannot start; swardsmith_last_error then has the reason.
  return started(session) ? session->host->panel()->title.c_str() : nullptr;
}

size_t swardsmith_control_count(swardsmith_session *session) {
  return started(session) ? session->controls.size() : 0;
}

// The strings in the record point into the session's list of controls. They survive the end of a
// grow, but the next call that starts the tool rebuilds the list, so they should be copied or
// fetched again after it.
int swardsmith_control_info(swardsmith_session *session, size_t index, swardsmith_control *out) {
  if (!session || !out) return nullArgument(session ? "the control record" : "the session");
  return guarded([&]() -> int {
    if (const int status = startTool(*session); status != SWARDSMITH_OK) return status;
    if (index >= session->controls.size()) {
      return fail(SWARDSMITH_ERROR_ARGUMENT, "the panel has " + std::to_string(session->controls.size()) + " controls");
    }
    const ControlEntry &entry = session->controls[index];
    const PanelControl &control = entry.control;
    *out = {};
    out->id = control.id;
    out->name = control.label.c_str();
    out->kind = control.controlClass.c_str();
    out->group = entry.group.c_str();
    // Says whether the control has a value at all; when it is false, default_value is 0 and
    // swardsmith_get_value fails.
    out->has_value = valueKind(control) != ValueKind::none;
    out->hidden = control.hidden;
    out->has_range = control.hasRange;
    out->minimum = control.minimum;
    out->maximum = control.maximum;
    out->step = control.step;
    out->default_value = entry.defaultValue;
    out->choice_count = control.choices.size();
    return SWARDSMITH_OK;
  });
}

// Reads the list as it stands and does not start the tool, so the entries belong to the same list
// as the last record. Out of range answers null without setting an error.
const char *swardsmith_control_choice(swardsmith_session *session, size_t index, size_t choice) {
  if (!session || index >= session->controls.size()) return nullptr;
  const auto &choices = session->controls[index].control.choices;
  return choice < choices.size() ? choices[choice].c_str() : nullptr;
}

size_t swardsmith_group_count(swardsmith_session *session) {
  return started(session) ? session->host->panel()->groups.size() : 0;
}

int swardsmith_group_info(swardsmith_session *session, size_t index, const char **label,
                          size_t *member_count, int *tab) {
  // Whatever status the start gave, the answer here is SWARDSMITH_ERROR_MODULE with the start's
  // own message. fail takes its text by value, so handing it the kept message is sound.
  if (!started(session)) return session ? fail(SWARDSMITH_ERROR_MODULE, lastErrorText()) : nullArgument("the session");
  const PanelModel &panel = *session->host->panel();
  if (index >= panel.groups.size()) return fail(SWARDSMITH_ERROR_ARGUMENT, "no group " + std::to_string(index));
  const PanelGroup &group = panel.groups[index];
  if (label) *label = group.label.c_str();
  if (member_count) *member_count = group.members.size();
  if (tab) {
    *tab = std::any_of(panel.tabs.begin(), panel.tabs.end(), [&](const PanelTabs &tabs) {
      return std::find(tabs.groups.begin(), tabs.groups.end(), group.id) != tabs.groups.end();
    });
  }
  return SWARDSMITH_OK;
}

// 0 also stands for no answer: a stopped tool, a bad group or a bad member. The tool is not
// started here, so the counts should come from swardsmith_group_info first.
uint32_t swardsmith_group_member(swardsmith_session *session, size_t index, size_t member) {
  if (!session || !session->started) return 0;
  const auto &groups = session->host->panel()->groups;
  if (index >= groups.size() || member >= groups[index].members.size()) return 0;
  return groups[index].members[member];
}

size_t swardsmith_rule_count(swardsmith_session *session) {
  return started(session) ? session->host->panel()->rules.size() : 0;
}

// The outputs may be null. The message belongs to the panel, not to the session's copies, so it
// should be copied before the tool stops.
int swardsmith_rule_info(swardsmith_session *session, size_t index, uint32_t *controller,
                         const char **message, size_t *target_count) {
  if (!started(session)) return session ? fail(SWARDSMITH_ERROR_MODULE, lastErrorText()) : nullArgument("the session");
  const auto &rules = session->host->panel()->rules;
  if (index >= rules.size()) return fail(SWARDSMITH_ERROR_ARGUMENT, "no rule " + std::to_string(index));
  if (controller) *controller = rules[index].controller;
  if (message) *message = rules[index].message.c_str();
  if (target_count) *target_count = rules[index].targets.size();
  return SWARDSMITH_OK;
}

uint32_t swardsmith_rule_target(swardsmith_session *session, size_t index, size_t target) {
  // As with group members, 0 means no answer and a stopped tool is not started.
  if (!session || !session->started) return 0;
  const auto &rules = session->host->panel()->rules;
  if (index >= rules.size() || target >= rules[index].targets.size()) return 0;
  return rules[index].targets[target];
}

int swardsmith_control_enabled(swardsmith_session *session, const char *name, int *enabled,
                               const char **message) {
  if (!session || !enabled) return nullArgument(session ? "the answer" : "the session");
  return guarded([&]() -> int {
    int status = SWARDSMITH_OK;
    const ControlEntry *entry = controlNamed(*session, name, status);
    if (!entry) return status;
    // No disabling rule means the control is enabled. The message is then an empty text rather
    // than null, so a caller can print it without a test.
    const EnableRule *rule = disablingRule(*session->host->panel(), entry->control.id);
    *enabled = rule == nullptr;
    if (message) *message = rule ? rule->message.c_str() : "";
    return SWARDSMITH_OK;
  });
}

int swardsmith_get_value(swardsmith_session *session, const char *name, double *value) {
  if (!session || !value) return nullArgument(session ? "the value" : "the session");
  return guarded([&]() -> int {
    int status = SWARDSMITH_OK;
    const ControlEntry *entry = controlNamed(*session, name, status);
    if (!entry) return status;
    // Read from the live panel, not from the list copied at the start, so changes the tool made
    // itself are seen too.
    const std::optional<double> current = controlValue(*session->host->panel(), entry->control);
    if (!current) return fail(SWARDSMITH_ERROR_VALUE, "\"" + entry->control.label + "\" has no value");
    *value = *current;
    return SWARDSMITH_OK;
  });
}

int swardsmith_set_value(swardsmith_session *session, const char *name, double value) {
  if (!session) return nullArgument("the session");
  return guarded([&]() -> int {
    int status = SWARDSMITH_OK;
    const ControlEntry *entry = controlNamed(*session, name, status);
    if (!entry) return status;
    const PanelControl &control = entry->control;
    // Tested ahead of the kinds, so neither infinity nor a non-number gets as far as the cast or
    // the tool.
    if (!std::isfinite(value)) return fail(SWARDSMITH_ERROR_VALUE, "\"" + control.label + "\" needs a finite number");
    switch (valueKind(control)) {
      case ValueKind::none:
        return fail(SWARDSMITH_ERROR_VALUE, "\"" + control.label + "\" has no value to set");
      case ValueKind::integer: {
        // 2.5 fails the first test and 3000000000 the last. The range has to be checked before the
        // cast, because converting a double that does not fit an int32_t is undefined.
        if (value != std::floor(value) || value < INT32_MIN || value > INT32_MAX) {
          return fail(SWARDSMITH_ERROR_VALUE, "\"" + control.label + "\" takes a whole number, not " + std::to_string(value));
        }
        const int32_t index = static_cast<int32_t>(value);
        status = setInteger(*session, control, index);
        if (status == SWARDSMITH_OK && control.label == kDensityMapLabel) {
          // Kept by name, so that a new scene finds the same map wherever it lists it.
          session->densityChoice = index > 0 && size_t(index) < control.choices.size() ? control.choices[size_t(index)] : "";
          // The new choice was accepted for the present ground, so growing is no longer held back
          // by the old one.
          session->densityMissing = false;
        }
        return status;
      }
      case ValueKind::real: {
        int result = LWXPRC_NONE;
        // The control not taking a real number and the tool refusing this one give the same
        // message.
        if (!setRealValue(*session->host->panel(), control.id, value, result) || result == LWXPRC_NONE) {
          return fail(SWARDSMITH_ERROR_VALUE, "the tool did not accept " + std::to_string(value) + " for \"" + control.label + "\"");
        }
        session->captured = false;
        return SWARDSMITH_OK;
      }
    }
    return SWARDSMITH_OK;
  });
}

int swardsmith_set_choice(swardsmith_session *session, const char *name, const char *label) {
  if (!session || !label) return nullArgument(session ? "the entry's label" : "the session");
  return guarded([&]() -> int {
    int status = SWARDSMITH_OK;
    const ControlEntry *entry = controlNamed(*session, name, status);
    if (!entry) return status;
    // Checked first so that a control without entries is told apart from a pop-up that lacks this
    // label.
    if (entry->control.choices.empty()) return fail(SWARDSMITH_ERROR_VALUE, "\"" + entry->control.label + "\" is not a pop-up");
    status = chooseEntry(*session, entry->control, label);
    if (status == SWARDSMITH_OK && entry->control.label == kDensityMapLabel) {
      // Remembered after the tool has accepted it, so a refused label does not replace the earlier
      // choice.
      session->densityChoice = label;
      session->densityMissing = false;
    }
    return status;
  });
}

int swardsmith_grow(swardsmith_session *session, swardsmith_progress_fn progress, void *user) {
  if (!session) return nullArgument("the session");
  return guarded([&]() -> int { return grow(*session, progress, user); });
}

// The session keeps ownership: the mesh is not to be freed by the caller and ends with the next
// grow or with the session. Null before the first grow and after one that left no result.
const swardsmith_mesh *swardsmith_result(swardsmith_session *session) {
  return session && session->result ? &*session->result : nullptr;
}

uint64_t swardsmith_result_blades(swardsmith_session *session) { return session ? session->resultBlades : 0; }

int32_t swardsmith_result_chosen_seed(swardsmith_session *session) {
  return session ? session->resultSeed : 0;
}

// Gives the count that sizes the array for swardsmith_preview_lines. The tool keeps running
// afterwards, unlike after a grow.
int swardsmith_preview(swardsmith_session *session, size_t *line_count) {
  if (!session || !line_count) return nullArgument(session ? "the line count" : "the session");
  return guarded([&]() -> int {
    *line_count = 0;
    // The old lines go before the capture is tried, so after a failure the count and the kept
    // lines agree on none.
    session->preview.clear();
    if (const int status = captureScene(*session); status != SWARDSMITH_OK) return status;
    session->preview = session->host->drawPreview();
    *line_count = session->preview.size();
    return SWARDSMITH_OK;
  });
}

int swardsmith_preview_lines(swardsmith_session *session, float *lines) {
  if (!session || !lines) return nullArgument(session ? "the lines array" : "the session");
  // Writes the numbers of each line end to end from the last preview. Without one nothing is
  // written and the call still succeeds.
  for (const PreviewLine &line : session->preview) lines = std::copy(line.begin(), line.end(), lines);
  return SWARDSMITH_OK;
}

// Refreshes the list that swardsmith_preset_name reads. Saving or deleting a preset does not touch
// that list, so it has to be asked for again afterwards.
int swardsmith_preset_list(swardsmith_session *session, size_t *count) {
  if (!session || !count) return nullArgument(session ? "the count" : "the session");
  return guarded([&]() -> int {
    std::string error;
    *count = 0;
    if (!session->host->services().shelf.presetNames(session->presetNames, error)) {
      return fail(SWARDSMITH_ERROR_PRESET, error);
    }
    *count = session->presetNames.size();
    return SWARDSMITH_OK;
  });
}

const char *swardsmith_preset_name(swardsmith_session *session, size_t index) {
  return session && index < session->presetNames.size() ? session->presetNames[index].c_str() : nullptr;
}

// The tool stores the preset itself: the shelf is told the name, the tool's own button is pressed,
// and the shelf is then asked what was added.
int swardsmith_preset_save(swardsmith_session *session, const char *name, int replace) {
  if (!session || !name) return nullArgument(session ? "the preset's name" : "the session");
  return guarded([&]() -> int {
    std::string why;
    if (!validPresetName(name, why)) return fail(SWARDSMITH_ERROR_PRESET, "\"" + std::string(name) + "\": " + why);
    if (const int status = startTool(*session); status != SWARDSMITH_OK) return status;
    PresetShelf &shelf = session->host->services().shelf;
    // Has to come before the press, since the preset is stored while the button is being handled.
    shelf.setNextPresetName(name, replace != 0);
    const PanelControl *button = findButton(*session->host->panel(), "Add preset");
    if (!button || !session->host->pressButton(button->id)) {
      return fail(SWARDSMITH_ERROR_PRESET, "the tool's panel has no \"Add preset\" button");
    }
    // A press that went through does not prove that something was stored, so the shelf's last
    // added name is compared. Its own error is used when it has one.
    if (shelf.lastAdded() != name) {
      return fail(SWARDSMITH_ERROR_PRESET, "preset \"" + std::string(name) + "\" not stored: " +
                                               (shelf.lastError().empty() ? "the tool added no preset" : shelf.lastError()));
    }
    return SWARDSMITH_OK;
  });
}

int swardsmith_preset_apply(swardsmith_session *session, const char *name_or_file) {
  if (!session || !name_or_file) return nullArgument(session ? "the preset" : "the session");
  return guarded([&]() -> int {
    if (const int status = startTool(*session); status != SWARDSMITH_OK) return status;
    std::string error;
    if (!session->host->services().shelf.applyPreset(name_or_file, error)) return fail(SWARDSMITH_ERROR_PRESET, error);
    // A preset can change the settings the capture was made with, so the capture is run again
    // before the next grow or preview.
    session->captured = false;
    return SWARDSMITH_OK;
  });
}

// Works on the shelf alone and leaves the tool as it is, running or not.
int swardsmith_preset_delete(swardsmith_session *session, const char *name) {
  if (!session || !name) return nullArgument(session ? "the preset's name" : "the session");
  return guarded([&]() -> int {
    std::string error;
    if (!session->host->services().shelf.deletePreset(name, error)) return fail(SWARDSMITH_ERROR_PRESET, error);
    return SWARDSMITH_OK;
  });
}

const char *swardsmith_preset_picture(swardsmith_session *session, const char *name) {
  if (!session || !name) return nullptr;
  // The type is spelled out because a bare nullptr would make the answer a std::nullptr_t.
  return guardedValue<const char *>(nullptr, [&] {
    // Kept in the session so that the pointer outlives this call; the next call for a picture
    // replaces it.
    session->text = session->host->services().shelf.picturePath(name);
    return session->text.c_str();
  });
}

}  // extern "C"
