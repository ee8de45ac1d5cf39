/*
 * Plays the host's side of a C callback interface and logs what is asked of it. The callbacks
 * ignore their state arguments and reach their data through gCurrentHost, so a RecordingHost must
 * be alive whenever one runs. A driver fills the scene, passes on the edit, wire and service
 * tables, and then reads the recordings. Ids are integers cast to pointers, with scene and added
 * elements in separate ranges. Added geometry goes into its own lists and never into the scene, so
 * counts and scans keep reporting the scene as it was built.
 */
#include "support/recording_host.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

RecordingHost *gCurrentHost = nullptr;

// Ids above this value belong to added elements and ids below it to scene elements, so one
// comparison tells them apart. Scene index 0 becomes id 1 and added index 0 becomes 0x40000001;
// the base itself is neither.
constexpr uintptr_t kAddedBase = 0x40000000u;

std::string fourLetters(LWID id) {
  std::string s(4, ' ');
  // Takes the high byte first, with shifts of 24, 16, 8 and 0, so 0x41424344 reads "ABCD" whatever
  // the byte order of the machine.
  for (size_t i = 0; i < 4; ++i) s[i] = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
  return s;
}

std::string number(double v) {
  char buffer[32];
  // 17 significant digits let every double be read back exactly, and the longest result, 24
  // characters, fits the buffer. A float widened to double shows its true value: 0.1f is written
  // as 0.10000000149011612, while 0.5 stays "0.5".
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

bool inLayers(int layer, int layers) { return (layer & layers) != 0; }

int sceneIndexOf(const void *id) {
  const uintptr_t raw = reinterpret_cast<uintptr_t>(id);
  // Undoes the +1 that keeps index 0 from being a null id. Null and added ids give -1; the upper
  // bound is not the scene's size, so the callbacks that are handed an id still compare the index
  // with the list.
  return (raw > 0 && raw < kAddedBase) ? static_cast<int>(raw - 1) : -1;
}

RecordingHost &host() { return *gCurrentHost; }

// The host behind a mesh edit call; a call on an edit the host has ended is counted.
RecordingHost &editHost() {
  RecordingHost &h = host();
  // Only counts: the call then goes ahead as usual, so a late use shows up in the counter and not
  // as a failed call.
  if (!h.editOpen) ++h.callsOnEndedEdit;
  return h;
}

}  // namespace

LWPntID scenePointId(int index) { return reinterpret_cast<LWPntID>(uintptr_t(index) + 1); }
LWPolID scenePolygonId(int index) { return reinterpret_cast<LWPolID>(uintptr_t(index) + 1); }

static LWPntID addedPointId(int index) {
  return reinterpret_cast<LWPntID>(kAddedBase + uintptr_t(index) + 1);
}
static LWPolID addedPolygonId(int index) {
  return reinterpret_cast<LWPolID>(kAddedBase + uintptr_t(index) + 1);
}

int addedPointIndex(LWPntID id) {
  const uintptr_t raw = reinterpret_cast<uintptr_t>(id);
  return raw > kAddedBase ? static_cast<int>(raw - kAddedBase - 1) : -1;
}
int addedPolygonIndex(LWPolID id) {
  const uintptr_t raw = reinterpret_cast<uintptr_t>(id);
  return raw > kAddedBase ? static_cast<int>(raw - kAddedBase - 1) : -1;
}

struct RecordingHostCallbacks {
  // ---- MeshEditOp
  static int pointCount(EDStateRef, int layers, int) {
    int n = 0;
    for (const auto &p : host().scenePoints) n += inLayers(p.layer, layers);
    // The loop above uses plain host() and only this line goes through editHost, so one call on an
    // ended edit is counted once.
    editHost().trace.push_back("pointCount " + std::to_string(layers));
    return n;
  }
  static int polyCount(EDStateRef, int layers, int mode) {
    RecordingHost &h = editHost();
    h.trace.push_back("polyCount " + std::to_string(layers) + " " + std::to_string(mode));
    // The override applies only when the mask is exactly OPLYR_FG and the mode is EDCOUNT_SELECT;
    // other queries get the true count. The trace entry is already written, so an overridden call
    // is logged too.
    if (layers == OPLYR_FG && mode == EDCOUNT_SELECT && h.selectedCountOverride_) {
      return *h.selectedCountOverride_;
    }
    int n = 0;
    for (const auto &p : h.scenePolygons) {
      if (!inLayers(p.layer, layers)) continue;
      if (mode == EDCOUNT_SELECT && !(p.flags & EDDF_SELECT)) continue;
      ++n;
    }
    return n;
  }
  static EDError pointScan(EDStateRef, EDPointScanFunc *scan, void *userData, int layers) {
    RecordingHost &h = editHost();
    h.trace.push_back("pointScan " + std::to_string(layers));
    for (size_t i = 0; i < h.scenePoints.size(); ++i) {
      if (!inLayers(h.scenePoints[i].layer, layers)) continue;
      // A fresh local for each point: the scan function may use the pointer only during its call
      // and must copy what it wants to keep.
      EDPointInfo info{};
      info.pnt = scenePointId(static_cast<int>(i));
      for (int k = 0; k < 3; ++k) info.position[k] = h.scenePoints[i].position[k];
      const EDError result = scan(userData, &info);
      // The first result other than EDERR_NONE ends the scan and goes back to the caller
      // unchanged, so the remaining points are not visited.
      if (result != EDERR_NONE) return result;
    }
    return EDERR_NONE;
  }
  static void fillPolygonInfo(int index, EDPolygonInfo &info) {
    // Uses host() because both callers have already gone through editHost; going through it again
    // would count one late call twice.
    const auto &p = host().scenePolygons[static_cast<size_t>(index)];
    info = {};
    info.pol = scenePolygonId(index);
    info.flags = p.flags;
    info.numPnts = static_cast<int>(p.points.size());
    // Borrowed from the scene record, not copied, so it is good only while that record's point
    // list stays unchanged.
    info.points = p.points.data();
    info.surface = "Default";
    info.type = p.type;
  }
  static EDError polyScan(EDStateRef, EDPolyScanFunc *scan, void *userData, int layers) {
    RecordingHost &h = editHost();
    h.trace.push_back("polyScan " + std::to_string(layers));
    for (size_t i = 0; i < h.scenePolygons.size(); ++i) {
      if (!inLayers(h.scenePolygons[i].layer, layers)) continue;
      EDPolygonInfo info;
      fillPolygonInfo(static_cast<int>(i), info);
      const EDError result = scan(userData, &info);
      if (result != EDERR_NONE) return result;
    }
    return EDERR_NONE;
  }
  static EDPointInfo *pointInfo(EDStateRef, LWPntID id) {
    RecordingHost &h = editHost();
    const int index = sceneIndexOf(id);
    if (index < 0 || index >= static_cast<int>(h.scenePoints.size())) return nullptr;
    const auto &p = h.scenePoints[static_cast<size_t>(index)];
    // The answer lives in a single slot per host, so the next pointInfo call overwrites it. The
    // reset also drops the vmapVec of the previous point, which would otherwise give this one a
    // weight it does not have.
    h.pointInfo_ = {};
    h.pointInfo_.pnt = id;
    for (int k = 0; k < 3; ++k) h.pointInfo_.position[k] = p.position[k];
    // The weight comes from the map last chosen with pointVSet, so that call has to come first. A
    // point without an entry in that map gets no vmapVec, which differs from a stored weight of 0.
    if (h.selectedMapType_ == LWVMAP_WGHT) {
      const auto found = p.weights.find(h.selectedMap_);
      if (found != p.weights.end()) {
        h.pointValue_ = found->second;
        h.pointInfo_.vmapVec = &h.pointValue_;
      }
    }
    return &h.pointInfo_;
  }
  static EDPolygonInfo *polyInfo(EDStateRef, LWPolID id) {
    RecordingHost &h = editHost();
    h.trace.push_back("polyInfo");
    const int index = sceneIndexOf(id);
    if (index < 0 || index >= static_cast<int>(h.scenePolygons.size())) return nullptr;
    // Like pointInfo, this fills one slot per host, so a second call replaces what the first
    // pointer shows.
    fillPolygonInfo(index, h.polyInfo_);
    return &h.polyInfo_;
  }
  static int polyNormal(EDStateRef, LWPolID id, double normal[3]) {
    RecordingHost &h = editHost();
    // Cleared before any check, so each path that returns 0 leaves a zero vector behind.
    normal[0] = normal[1] = normal[2] = 0.0;
    const int index = sceneIndexOf(id);
    if (index < 0 || index >= static_cast<int>(h.scenePolygons.size())) return 0;
    const auto &p = h.scenePolygons[static_cast<size_t>(index)];
    // A normal that was set wins over the geometry, even for a polygon of one or two points, and
    // is handed over without being normalised.
    if (p.normal) {
      for (size_t k = 0; k < 3; ++k) normal[k] = (*p.normal)[k];
      return 1;
    }
    if (p.points.size() < 3) return 0;
    const double *v0 = h.scenePoints[static_cast<size_t>(sceneIndexOf(p.points[0]))].position;
    const double *v1 = h.scenePoints[static_cast<size_t>(sceneIndexOf(p.points[1]))].position;
    const double *vl = h.scenePoints[static_cast<size_t>(sceneIndexOf(p.points.back()))].position;
    const double a[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    const double b[3] = {vl[0] - v0[0], vl[1] - v0[1], vl[2] - v0[2]};
    // The cross product of the edges from v0 to the second and to the last point. With v0 at the
    // origin, v1 = (2,0,0) and vl = (0,3,0) it is (0,0,6), whose length 6 gives the normal
    // (0,0,1).
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Points on one line or coinciding points span no area; returning here avoids a division by
    // zero.
    if (length == 0.0) return 0;
    for (int k = 0; k < 3; ++k) normal[k] = c[k] / length;
    return 1;
  }
  static LWPntID addPoint(EDStateRef, const double position[3]) {
    RecordingHost &h = editHost();
    RecordedPoint point{{position[0], position[1], position[2]}};
    h.addedPoints.push_back(point);
    h.trace.push_back("addPoint " + number(position[0]) + " " + number(position[1]) + " " +
                      number(position[2]));
    // The id is derived from the index the point has just received, so it must be made after the
    // push. The third added point has index 2 and id 0x40000003.
    return addedPointId(static_cast<int>(h.addedPoints.size()) - 1);
  }
  // Entries are appended, not joined with +: GCC 12 at -O3 wrongly reports
  // -Wrestrict for a literal + std::string (GCC bug 105651).
  static LWPolID addFace(EDStateRef, const char *surface, int numPnts, const LWPntID *points) {
    RecordingHost &h = editHost();
    RecordedPolygon polygon{surface ? surface : "", {}};
    std::string entry = "addFace " + polygon.surface;
    for (int i = 0; i < numPnts; ++i) {
      // Stores indices into addedPoints. An id that is not an added point, such as a scene
      // point's, is recorded as -1, so the entry still has numPnts numbers.
      polygon.points.push_back(addedPointIndex(points[i]));
      entry.append(" ").append(std::to_string(polygon.points.back()));
    }
    h.addedPolygons.push_back(polygon);
    h.trace.push_back(entry);
    return addedPolygonId(static_cast<int>(h.addedPolygons.size()) - 1);
  }
  static EDError polTag(EDStateRef, LWPolID polygon, LWID type, const char *tag) {
    RecordingHost &h = editHost();
    h.addedTags.push_back({addedPolygonIndex(polygon), type, tag ? tag : ""});
    // Reads the tag back from the stored record, where a null has already become an empty string.
    h.trace.push_back("polTag " + std::to_string(addedPolygonIndex(polygon)) + " " +
                      fourLetters(type) + " " + h.addedTags.back().tag);
    return EDERR_NONE;
  }
  static void recordValue(LWPntID point, LWPolID polygon, LWID type, const char *name, int dim,
                          const float *value) {
    RecordingHost &h = editHost();
    // Copies dim floats, so the caller may reuse its array after the call; value must point to at
    // least that many. A null polygon marks a per-point value and is stored as -1.
    RecordedMapValue record{addedPointIndex(point), polygon ? addedPolygonIndex(polygon) : -1,
                            type, name ? name : "", std::vector<float>(value, value + dim)};
    std::string entry = (polygon ? "pntVPMap " : "pntVMap ") + std::to_string(record.point);
    if (polygon) entry += " " + std::to_string(record.polygon);
    entry += " " + fourLetters(type) + " " + record.name;
    for (float v : record.values) entry.append(" ").append(number(v));
    // The record is moved away here, so the trace entry has to be complete before this line.
    h.mapValues.push_back(std::move(record));
    h.trace.push_back(entry);
  }
  static EDError pntVMap(EDStateRef, LWPntID point, LWID type, const char *name, int dim,
                         const float *value) {
    recordValue(point, nullptr, type, name, dim, value);
    return EDERR_NONE;
  }
  static EDError pntVPMap(EDStateRef, LWPntID point, LWPolID polygon, LWID type, const char *name,
                          int dim, const float *value) {
    recordValue(point, polygon, type, name, dim, value);
    return EDERR_NONE;
  }
  static void *pointVSet(EDStateRef, void *, LWID type, const char *name) {
    RecordingHost &h = editHost();
    ++h.pointVSetCalls;
    // This selection is what later pointInfo calls look up. It stays until the next pointVSet, and
    // clearRecordings does not reset it.
    h.selectedMapType_ = type;
    h.selectedMap_ = name ? name : "";
    h.trace.push_back("pointVSet " + fourLetters(type) + " " + h.selectedMap_);
    return nullptr;
  }

  // ---- LWWireDrawAccess
  static void moveTo(void *, const LWFVector position, int) {
    RecordingHost &h = host();
    for (int k = 0; k < 3; ++k) h.pen_[k] = position[k];
  }
  static void lineTo(void *, const LWFVector position, int) {
    RecordingHost &h = host();
    RecordedLine line{{h.pen_[0], h.pen_[1], h.pen_[2]}, {position[0], position[1], position[2]}};
    h.lines.push_back(line);
    // Moving the pen to the end point makes successive calls a polyline: moveTo A, lineTo B,
    // lineTo C records A-B and B-C. Lines go into their own list and not into the trace.
    for (int k = 0; k < 3; ++k) h.pen_[k] = position[k];
  }

  // ---- Monitor service
  static void monitorInit(void *, unsigned int total) {
    host().trace.push_back("monitor.init " + std::to_string(total));
  }
  static int monitorStep(void *, unsigned int increment) {
    RecordingHost &h = host();
    ++h.monitorSteps;
    h.trace.push_back("monitor.step " + std::to_string(increment));
    // A limit of 0 means never cancel. With cancelAtStep(3), steps 1 and 2 answer 0 and step 3 and
    // later ones answer 1; the size of the increment plays no part.
    return h.cancelAtStep_ > 0 && h.monitorSteps >= h.cancelAtStep_;
  }
  static void monitorDone(void *) { host().trace.push_back("monitor.done"); }
  static LWMonitor *monitorCreate(const char *title, const char *text) {
    RecordingHost &h = host();
    h.trace.push_back(std::string("monitor.create ") + title + "|" + text);
    // Checked after the trace entry but before the counter: a refused request is visible in the
    // trace, yet monitorsCreated still matches the destroy calls that are due.
    if (h.refuseMonitors_) return nullptr;
    ++h.monitorsCreated;
    // One static monitor serves all requests, which works because its callbacks keep their state
    // in the current host. Destroying it therefore frees nothing and only counts.
    static LWMonitor monitor{nullptr, monitorInit, monitorStep, monitorDone};
    return &monitor;
  }
  static void monitorDestroy(LWMonitor *) {
    ++host().monitorsDestroyed;
    host().trace.push_back("monitor.destroy");
  }

  // ---- Message service
  static void info(const char *a, const char *b) {
    host().messages.push_back(std::string("info: ") + (a ? a : "") + " | " + (b ? b : ""));
  }
  static void error(const char *a, const char *b) {
    host().messages.push_back(std::string("error: ") + (a ? a : "") + " | " + (b ? b : ""));
  }

  // ---- Object service
  static int numVMaps(LWID type) {
    return type == LWVMAP_WGHT ? static_cast<int>(host().weightMapNames.size()) : 0;
  }
  static const char *vmapName(LWID type, int index) {
    const auto &names = host().weightMapNames;
    if (type != LWVMAP_WGHT || index < 0 || index >= static_cast<int>(names.size())) return nullptr;
    // Points into weightMapNames, so the text lasts only until that list is changed.
    return names[static_cast<size_t>(index)].c_str();
  }

  static void *lookup(const char *name, int) {
    auto &services = host().services_;
    const auto found = services.find(name ? name : "");
    // A service that was removed or never offered gives null, which is how a test makes one
    // unavailable.
    return found == services.end() ? nullptr : found->second;
  }
};

namespace {
// These tables hold only function pointers and no host data, so all hosts can share them.
LWMonitorFuncs gMonitorFuncs{RecordingHostCallbacks::monitorCreate,
                             RecordingHostCallbacks::monitorDestroy};
LWMessageFuncs gMessageFuncs{RecordingHostCallbacks::info, RecordingHostCallbacks::error};
LWObjectFuncs gObjectFuncs{RecordingHostCallbacks::numVMaps, RecordingHostCallbacks::vmapName};
}  // namespace

RecordingHost::RecordingHost() {
  using C = RecordingHostCallbacks;
  editOp_.state = reinterpret_cast<EDStateRef>(this);
  editOp_.pointCount = C::pointCount;
  editOp_.polyCount = C::polyCount;
  editOp_.pointScan = C::pointScan;
  editOp_.polyScan = C::polyScan;
  editOp_.pointInfo = C::pointInfo;
  editOp_.polyInfo = C::polyInfo;
  editOp_.polyNormal = C::polyNormal;
  editOp_.addPoint = C::addPoint;
  editOp_.addFace = C::addFace;
  editOp_.polTag = C::polTag;
  editOp_.pntVMap = C::pntVMap;
  editOp_.pointVSet = C::pointVSet;
  editOp_.pntVPMap = C::pntVPMap;
  wire_.data = this;
  wire_.moveTo = C::moveTo;
  wire_.lineTo = C::lineTo;
  services_[LWMONITOR_SERVICE] = &gMonitorFuncs;
  services_[LWMESSAGEFUNCS_SERVICE] = &gMessageFuncs;
  services_[LWOBJECTFUNCS_SERVICE] = &gObjectFuncs;
  // Constructing a second host takes over from the first. Destroying the second then leaves no
  // current host; the first does not come back.
  gCurrentHost = this;
}

RecordingHost::~RecordingHost() {
  // The check keeps the end of an older host from clearing a newer one that has since become
  // current.
  if (gCurrentHost == this) gCurrentHost = nullptr;
}

RecordingHost *RecordingHost::current() { return gCurrentHost; }

GlobalFunc *RecordingHost::globalFunc() { return RecordingHostCallbacks::lookup; }

int RecordingHost::addScenePoint(double x, double y, double z, int layer) {
  // The returned index is what addScenePolygon and setSceneWeight expect.
  scenePoints.push_back({{x, y, z}, layer, {}});
  return static_cast<int>(scenePoints.size()) - 1;
}

int RecordingHost::addScenePolygon(const std::vector<int> &points, LWID type, int flags,
                                   int layer) {
  ScenePolygonRecord record{{}, type, flags, layer, std::nullopt};
  // Turns indices into ids without checking them, so the points must be added first: polyNormal
  // later uses these ids to index scenePoints directly.
  for (int p : points) record.points.push_back(scenePointId(p));
  scenePolygons.push_back(std::move(record));
  return static_cast<int>(scenePolygons.size()) - 1;
}

void RecordingHost::setSceneNormal(int polygon, double x, double y, double z) {
  scenePolygons[static_cast<size_t>(polygon)].normal = std::array<double, 3>{x, y, z};
}

void RecordingHost::setSceneWeight(const std::string &map, int point, float value) {
  scenePoints[static_cast<size_t>(point)].weights[map] = value;
}

void RecordingHost::setWeightMapNames(const std::vector<std::string> &names) {
  weightMapNames = names;
}

std::vector<std::string> RecordingHost::traceOf(const std::string &prefix) const {
  std::vector<std::string> out;
  for (const auto &entry : trace) {
    // Searching backwards from position 0 can match only at the start. "pntV" finds both pntVMap
    // and pntVPMap entries, and an empty prefix returns the whole trace.
    if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
  }
  return out;
}

void RecordingHost::clearRecordings() {
  trace.clear();
  addedPoints.clear();
  addedPolygons.clear();
  addedTags.clear();
  mapValues.clear();
  lines.clear();
  messages.clear();
  // Clearing monitorSteps makes cancelAtStep count from 1 again. The scene, services, overrides,
  // cancel limit, selected map, pen and editOpen keep their values, so the same setup can be run a
  // second time.
  monitorSteps = monitorsCreated = monitorsDestroyed = pointVSetCalls = callsOnEndedEdit = 0;
}
