#include "session/host_session.h"

#include <algorithm>
#include <new>

#include "scene/edit_state.h"

namespace {

// A tool that keeps asking for builds after this many polls in a row is not
// going to settle; the host then stops asking.
constexpr int kMaxSettlePolls = 8;

struct WireRecorder {
  float pen[3] = {0, 0, 0};
  std::vector<PreviewLine> lines;
};

void wireMoveTo(void *data, const LWFVector position, int) {
  auto &r = *static_cast<WireRecorder *>(data);
  for (int i = 0; i < 3; ++i) r.pen[i] = position[i];
}

void wireLineTo(void *data, const LWFVector position, int) {
  auto &r = *static_cast<WireRecorder *>(data);
  r.lines.push_back({r.pen[0], r.pen[1], r.pen[2], position[0], position[1], position[2]});
  for (int i = 0; i < 3; ++i) r.pen[i] = position[i];
}

}  // namespace

// Sits between the monitor service and the front end's view. A blade is
// what the tool adds between two steps of a monitor, so counting the steps
// after which the foreground grew gives the blades made, cancelled or not,
// without knowing how many points a blade has. The first step of a monitor
// after which the foreground grew also tells what the steps still to come
// will add, so the foreground's arrays are made that big at once.
class BladeCounter : public ProgressView {
 public:
  explicit BladeCounter(HostSession &session) : session_(session) {}

  void setInner(ProgressView *view) { inner_ = view; }
  void watch(MeshEditState *edit) {
    edit_ = edit;
    lastPoints_ = edit ? edit->pointsAdded() : 0;
    reserved_ = false;
  }

  // Out of memory here (the view's text, the growth mark) is the host's own
  // failure: it is noted and the build told to stop, never thrown into the tool.
  void started(const MonitorProgress &progress) override {
    noteBlade();
    reserved_ = false;
    guard([&] {
      if (edit_) edit_->markGrowth();
      if (inner_) inner_->started(progress);
    });
  }
  bool advanced(const MonitorProgress &progress) override {
    const bool grew = noteBlade();
    bool cancel = false;
    guard([&] {
      if (grew) reserveForTheRest(progress);
      cancel = inner_ && inner_->advanced(progress);
    });
    if (cancel) session_.counts_.cancelled = true;
    return cancel || session_.counts_.outOfMemory || (edit_ && edit_->outOfMemory());
  }
  void finished(const MonitorProgress &progress) override {
    noteBlade();
    guard([&] {
      if (inner_) inner_->finished(progress);
    });
  }

 private:
  template <typename Work>
  void guard(const Work &work) {
    try {
      work();
    } catch (const std::bad_alloc &) {
      session_.counts_.outOfMemory = true;
    }
  }

  // True when the foreground grew since the last step.
  bool noteBlade() {
    if (!edit_) return false;
    const uint64_t points = edit_->pointsAdded();
    const bool grew = points != lastPoints_;
    if (grew) ++session_.counts_.blades;
    lastPoints_ = points;
    return grew;
  }

  // A tool may step before or after each piece of work: the growth is taken
  // as that of done - 1 steps (at least one), with the current step's work
  // still to come, so that the room is never short by more than one step.
  // Room that cannot be had is the up-front memory check: what the first
  // blade added, whatever it is made of, times the blades still to come.
  void reserveForTheRest(const MonitorProgress &progress) {
    if (reserved_ || progress.done == 0 || progress.total < progress.done) return;
    reserved_ = true;
    const uint64_t stepsGrown = std::max<uint64_t>(progress.done - 1, 1);
    const uint64_t stepsToCome = progress.total - progress.done + 1;
    if (!edit_->reserveRepeats(static_cast<double>(stepsToCome) /
                               static_cast<double>(stepsGrown))) {
      session_.counts_.outOfMemory = true;
    }
  }

  HostSession &session_;
  ProgressView *inner_ = nullptr;
  MeshEditState *edit_ = nullptr;
  uint64_t lastPoints_ = 0;
  bool reserved_ = false;  // this monitor's room is made
};

std::unique_ptr<HostSession> HostSession::open(const std::string &modulePath, std::string &error) {
  std::unique_ptr<HostSession> session(new HostSession());
  makeServicesCurrent(&session->services_);
  session->module_ = loadModule(modulePath, error);
  if (!session->module_) {
    makeServicesCurrent(nullptr);
    return nullptr;
  }
  session->counter_ = std::make_unique<BladeCounter>(*session);
  session->services_.monitor.setView(session->counter_.get());
  return session;
}

HostSession::~HostSession() {
  makeServicesCurrent(&services_);
  finish();
  services_.panels.destroyAll();
  module_.reset();
  services_.monitor.setView(nullptr);
  if (currentServices() == &services_) makeServicesCurrent(nullptr);
}

bool HostSession::setScene(Scene scene, int foreground, int background, std::string &error) {
  const int layers = static_cast<int>(scene.layers.size());
  if (foreground < 0 || foreground >= layers) {
    error = "the scene has no layer " + std::to_string(foreground + 1);
    return false;
  }
  if (background >= layers || background < -1) {
    error = "the scene has no layer " + std::to_string(background + 1);
    return false;
  }
  if (background == foreground) {
    error = "the background layer must differ from the foreground layer";
    return false;
  }
  scene_ = std::move(scene);
  foreground_ = foreground;
  background_ = background;
  template_.reset();
  return true;
}

void HostSession::setBackgroundTemplate(Layer layer) { template_ = std::move(layer); }

const Layer *HostSession::backgroundLayer() const {
  if (template_) return &*template_;
  return background_ >= 0 ? &scene_.layers[size_t(background_)] : nullptr;
}

LayerMark HostSession::foregroundMark() const {
  const Layer &layer = scene_.layers[size_t(foreground_)];
  return {layer.points.size(), layer.polygons.size()};
}

void HostSession::setProgressView(ProgressView *view) { counter_->setInner(view); }

bool HostSession::activate(std::string &error) {
  if (running_) finish();
  if (foreground_ < 0) {
    error = "there is no scene to work on";
    return false;
  }
  makeServicesCurrent(&services_);
  services_.objects.listMaps(&foregroundLayer());
  toolFuncs_ = {};
  record_ = {};
  record_.tool = &toolFuncs_;
  const int result =
      module_->activate()(LWMESHEDITTOOL_VERSION, serviceLookup(), &record_, nullptr);
  if (result != AFUNC_OK || !record_.test || !record_.build) {
    error = "module " + module_->path() + " " +
            (result != AFUNC_OK ? activationProblem(result)
                                : std::string("did not hand over its test and build callbacks"));
    return false;
  }
  running_ = true;
  panel_ = nullptr;
  if (toolFuncs_.panel) {
    if (LWXPanelID id = toolFuncs_.panel(record_.instance)) {
      panel_ = services_.panels.model(id);
      if (panel_) panel_->instance = record_.instance;
    }
  }
  return true;
}

int HostSession::test() {
  if (!running_) return LWT_TEST_NOTHING;
  makeServicesCurrent(&services_);
  return record_.test(record_.instance);
}

bool HostSession::poll() {
  if (test() != LWT_TEST_UPDATE) return false;
  MeshEditState edit(scene_, foregroundLayer(), backgroundLayer());
  counter_->watch(&edit);
  const char *problem = record_.build(record_.instance, edit.op());
  counter_->watch(nullptr);
  ++counts_.builds;
  counts_.pointsAdded += edit.pointsAdded();
  counts_.polygonsAdded += edit.polygonsAdded();
  if (edit.outOfMemory()) counts_.outOfMemory = true;
  if (problem && *problem) counts_.failed = true;
  // The tool reports its problems through the message service; a text
  // returned from build is shown the same way.
  if (problem && *problem) services_.messages.table()->error(problem, "");
  return true;
}

void HostSession::settle() {
  for (int i = 0; i < kMaxSettlePolls && poll(); ++i) {
  }
}

bool HostSession::pressButton(uint32_t id) {
  makeServicesCurrent(&services_);
  return panel_ && ::pressButton(*panel_, id);
}

bool HostSession::pressMakeGrass() {
  const PanelControl *button = panel_ ? findButton(*panel_, "Make grass") : nullptr;
  if (!button || !pressButton(button->id)) return false;
  poll();
  return true;
}

bool HostSession::redrawWanted() {
  return running_ && toolFuncs_.dirty && toolFuncs_.dirty(record_.instance) != 0;
}

std::vector<PreviewLine> HostSession::drawPreview() {
  WireRecorder recorder;
  if (!running_ || !toolFuncs_.draw) return {};
  makeServicesCurrent(&services_);
  LWWireDrawAccess access{&recorder, wireMoveTo, wireLineTo};
  toolFuncs_.draw(record_.instance, &access);
  return std::move(recorder.lines);
}

void HostSession::sendEvent(int code) {
  makeServicesCurrent(&services_);
  if (running_ && toolFuncs_.event) toolFuncs_.event(record_.instance, code);
}

void HostSession::finish() {
  if (!running_) return;
  makeServicesCurrent(&services_);
  if (record_.end) record_.end(record_.instance, 1);
  if (panel_) services_.panels.destroy(panel_->id);
  panel_ = nullptr;
  if (toolFuncs_.done) toolFuncs_.done(record_.instance);
  running_ = false;
}
