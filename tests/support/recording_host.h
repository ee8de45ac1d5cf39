// A small in-memory host for module tests. It supplies points and polygons
// (types, flags, normals, weight values) through a MeshEditOp, offers the
// monitor, message and object services by name, and records in call order
// every added point, polygon, tag, vertex-map value, drawn line, monitor call
// and message. It can cancel at the k-th monitor step and can lack any service.
//
// One host is current at a time (the service look-up function has no context
// argument); constructing a host makes it current.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"

struct RecordedPoint {
  double position[3];
};

struct RecordedPolygon {
  std::string surface;
  std::vector<int> points;  // indices into RecordingHost::addedPoints
};

struct RecordedTag {
  int polygon;  // index into addedPolygons
  LWID type;
  std::string tag;
};

struct RecordedMapValue {
  int point;         // index into addedPoints
  int polygon;       // index into addedPolygons for a per-polygon value, else -1
  LWID type;
  std::string name;
  std::vector<float> values;
};

struct RecordedLine {
  float from[3];
  float to[3];
};

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost &) = delete;
  RecordingHost &operator=(const RecordingHost &) = delete;

  static RecordingHost *current();

  // ---- The scene the host supplies.
  // A point of the foreground (layers OPLYR_FG) or the background (OPLYR_BG).
  int addScenePoint(double x, double y, double z, int layer = OPLYR_FG);
  // A polygon over scene points; its normal is (v1 - v0) x (vlast - v0),
  // normalised, unless set with setSceneNormal.
  int addScenePolygon(const std::vector<int> &points, LWID type = LWPOLTYPE_FACE,
                      int flags = EDDF_SELECT, int layer = OPLYR_FG);
  void setSceneNormal(int polygon, double x, double y, double z);
  void setSceneWeight(const std::string &map, int point, float value);
  // Weight-map names that the object service reports, in this order.
  void setWeightMapNames(const std::vector<std::string> &names);
  // Makes polyCount(FG, EDCOUNT_SELECT) answer this instead of the true count.
  void overrideSelectedCount(int count) { selectedCountOverride_ = count; }

  // ---- Services.
  MeshEditOp *editOp() { return &editOp_; }
  LWWireDrawAccess *wireAccess() { return &wire_; }
  static GlobalFunc *globalFunc();
  void removeService(const std::string &name) { services_.erase(name); }
  void offerService(const std::string &name, void *table) { services_[name] = table; }
  // The k-th monitor step (counting from 1 over all monitors) answers "cancelled",
  // and so does every later one.
  void cancelAtStep(int k) { cancelAtStep_ = k; }
  // Monitor create answers null.
  void refuseMonitors() { refuseMonitors_ = true; }
  // The edit operation is valid only while the host runs a build call; a
  // driver that ends the edit (editOpen false) learns of every later use.
  bool editOpen = true;

  // ---- What the module did, in call order.
  std::vector<std::string> trace;  // one readable entry per host call
  std::vector<RecordedPoint> addedPoints;
  std::vector<RecordedPolygon> addedPolygons;
  std::vector<RecordedTag> addedTags;
  std::vector<RecordedMapValue> mapValues;
  std::vector<RecordedLine> lines;
  std::vector<std::string> messages;  // "info: a | b", "error: a | b"
  int monitorSteps = 0;
  int monitorsCreated = 0;
  int monitorsDestroyed = 0;
  int pointVSetCalls = 0;
  int callsOnEndedEdit = 0;  // mesh edit calls while editOpen was false

  // Entries of the trace that start with prefix.
  std::vector<std::string> traceOf(const std::string &prefix) const;
  void clearRecordings();

  // ---- Internals the host's C callbacks reach.
  struct ScenePoint {
    double position[3];
    int layer;
    std::map<std::string, float> weights;
  };
  struct ScenePolygonRecord {
    std::vector<LWPntID> points;
    LWID type;
    int flags;
    int layer;
    std::optional<std::array<double, 3>> normal;
  };
  std::vector<ScenePoint> scenePoints;
  std::vector<ScenePolygonRecord> scenePolygons;
  std::vector<std::string> weightMapNames;
  std::map<std::string, void *> services_;
  std::optional<int> selectedCountOverride_;
  int cancelAtStep_ = 0;
  bool refuseMonitors_ = false;
  std::string selectedMap_;
  LWID selectedMapType_ = 0;
  EDPointInfo pointInfo_{};
  EDPolygonInfo polyInfo_{};
  float pointValue_ = 0.0f;

 private:
  MeshEditOp editOp_{};
  LWWireDrawAccess wire_{};
  float pen_[3] = {0, 0, 0};
  friend struct RecordingHostCallbacks;
};

// Point and polygon ids of the scene and of added elements: scene point i is
// sceneId(i); added point j is addedId(j). Polygons likewise.
LWPntID scenePointId(int index);
LWPolID scenePolygonId(int index);
int addedPointIndex(LWPntID id);    // -1 when id is not an added point
int addedPolygonIndex(LWPolID id);  // -1 when id is not an added polygon
