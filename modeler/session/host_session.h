// One run of the tool inside the stand-in host: the scene it works on, the
// services it is offered, the loaded module, and the tool driven the way the
// modelling host drives it: activation, the test poll answered with a build,
// panel edits through the panel's data callbacks, button presses, the
// preview draw, events, end and done. The command line and the window both
// run the tool through this. The module is loaded once per process, so its
// state is shared: run one session at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "loader/module_loader.h"
#include "scene/scene.h"
#include "services/service_registry.h"

// What the builds since the last reset added to the foreground layer.
struct BuildCounts {
  uint64_t builds = 0;
  uint64_t pointsAdded = 0;
  uint64_t polygonsAdded = 0;
  // Monitor steps after which the tool had added geometry: the blades made.
  uint64_t blades = 0;
  bool cancelled = false;  // a monitor step answered cancel
  // The host ran out of memory for what the tool added or for its progress:
  // the build is short of what was asked.
  bool outOfMemory = false;
  // A build returned an error text: it did not complete.
  bool failed = false;
};

// Where the foreground layer stood, so that what a build added can be told apart.
struct LayerMark {
  size_t points = 0;
  size_t polygons = 0;
};

using PreviewLine = std::array<float, 6>;  // x0, y0, z0, x1, y1, z1

class BladeCounter;
class MeshEditState;

class HostSession {
 public:
  // Loads the module and makes this session's services current; null with a
  // message on failure.
  static std::unique_ptr<HostSession> open(const std::string &modulePath, std::string &error);
  HostSession(const HostSession &) = delete;
  HostSession &operator=(const HostSession &) = delete;
  // Finishes a tool still running, then unloads the module.
  ~HostSession();

  HostServices &services() { return services_; }
  const LoadedModule &module() const { return *module_; }

  // ---- The scene. Change it only while the tool is not running.
  // foreground and background index scene.layers; background -1 for none.
  // False with a message when an index names no layer or both are the same.
  bool setScene(Scene scene, int foreground, int background, std::string &error);
  // A background layer from elsewhere (the template), in place of one of the scene's.
  void setBackgroundTemplate(Layer layer);
  Scene &scene() { return scene_; }
  int foregroundIndex() const { return foreground_; }
  int backgroundIndex() const { return background_; }
  Layer &foregroundLayer() { return scene_.layers[size_t(foreground_)]; }
  const Layer *backgroundLayer() const;
  LayerMark foregroundMark() const;

  // The front end's progress display and cancel (null: none).
  void setProgressView(ProgressView *view);

  // ---- The tool
  // Activation with class version 4, then the tool's panel. False with a
  // message when the tool refuses to start.
  bool activate(std::string &error);
  bool running() const { return running_; }
  // The tool's panel, or null when it made none.
  PanelModel *panel() { return panel_; }
  void *instance() const { return record_.instance; }

  int test();
  // One poll: test, and a build when the tool asks for one. True when a build ran.
  bool poll();
  // Polls until the tool asks for nothing more, at most a few times.
  void settle();
  // "Make grass" pressed through the panel's button, then the poll that
  // serves it. False when the panel has no such button.
  bool pressMakeGrass();
  // Any button by its control id.
  bool pressButton(uint32_t id);
  bool redrawWanted();
  // The preview the draw callback draws, as line segments.
  std::vector<PreviewLine> drawPreview();
  void sendEvent(int code);
  // end (keeping the edits), the panel destroyed, done.
  void finish();

  const BuildCounts &counts() const { return counts_; }
  void resetCounts() { counts_ = {}; }

 private:
  HostSession() = default;
  friend class BladeCounter;

  HostServices services_;  // before the module: the module is unloaded first
  std::unique_ptr<LoadedModule> module_;
  Scene scene_;
  int foreground_ = -1;
  int background_ = -1;
  std::optional<Layer> template_;
  LWToolFuncs toolFuncs_{};
  LWMeshEditTool record_{};
  PanelModel *panel_ = nullptr;
  bool running_ = false;
  std::unique_ptr<BladeCounter> counter_;
  BuildCounts counts_;
};
