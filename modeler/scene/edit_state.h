// The host's side of a tool's build: a MeshEditOp over one foreground layer,
// where every added point, polygon, tag and map value goes, and an optional
// background layer (of the same scene or a template from another file) that
// the tool may read but never change.
//
// Semantics the tool relies on:
// - layers OPLYR_FG is the foreground layer, OPLYR_BG the background layer;
//   a mask with both visits the foreground first;
// - scans visit points and polygons in file order, then the added ones in the
//   order they were added; elements added during a scan are not visited;
// - polyCount with EDCOUNT_SELECT counts selected polygons; points carry no
//   selection, so a selected point count is 0;
// - polyNormal is (v1 - v0) x (vlast - v0) normalised, from the first, second
//   and last vertices; 0 and a zero vector for fewer than three vertices or a
//   zero (or non-finite) cross product;
// - added polygons are not selected, so a later capture does not take the
//   grass for ground;
// - pointVSet chooses the map whose values later pointInfo records carry in
//   vmapVec, looked up in the point's own layer.
// Ids carry their layer and index, so no table maps them; an id that names no
// element makes an operation answer null, 0 or an error code instead of
// touching memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "scene/page_mapper.h"
#include "scene/scene.h"

class MeshEditState {
 public:
  // foreground is a layer of scene; background may be null.
  MeshEditState(Scene &scene, Layer &foreground, const Layer *background);
  MeshEditState(const MeshEditState &) = delete;
  MeshEditState &operator=(const MeshEditState &) = delete;
  ~MeshEditState();

  // The operation table handed to the tool's build; its state is this object.
  MeshEditOp *op() { return &op_; }

  uint64_t pointsAdded() const { return pointsAdded_; }
  uint64_t polygonsAdded() const { return polygonsAdded_; }
  // True once an addition could not get the memory it needed. The callback
  // then answers as for a bad element instead of throwing into the tool, and
  // every later addition is refused, so the host knows the build is short.
  bool outOfMemory() const { return outOfMemory_; }

  // Notes the foreground's array sizes, so that what is added from here on can be told.
  void markGrowth();
  // Makes room in the foreground's arrays for what was added since the mark
  // to come `repeats` times more. A build of a million blades then grows each
  // array once, where doubling would copy it again and again and touch twice
  // the memory. False when the room cannot be had: the build as asked will
  // not fit in memory (the arrays are then left to grow as they go).
  // The room is then mapped in ahead of the build on a thread of its own, so
  // that the calling thread does not stop at a page fault every few
  // kilobytes of a gigabyte mesh.
  bool reserveRepeats(double repeats);

 private:
  friend struct EditStateCallbacks;

  // A selected map (pointVSet) of the foreground or background layer.
  struct MapChoice {
    LWID type = 0;
    std::string name;
    bool chosen = false;
  };
  // The last text looked up, so that a build of a million polygons finds its
  // surface and tag indices without a string comparison per polygon.
  struct TagCache {
    std::string text;
    int32_t index = kNoTag;
  };

  // The foreground's array sizes at the mark; maps made later start from none.
  struct GrowthMark {
    size_t points = 0;
    size_t corners = 0;
    size_t polygons = 0;
    std::vector<size_t> vertexMapEntries;
    std::vector<size_t> discontinuousMapEntries;
  };

  // Has the pages of the foreground's room mapped in ahead of the build, and
  // tells the mapping how far the points have come into it.
  void mapRoom();
  void notePointsFilled();

  Scene &scene_;
  Layer &foreground_;
  const Layer *background_;
  MeshEditOp op_{};
  MapChoice mapChoice_;
  TagCache surfaceCache_;
  TagCache tagCache_;
  // Tags of the surfaces this build created that have not yet taken a colour:
  // the first COLR tag set on one of their polygons gives it, when it names one.
  std::vector<int32_t> uncolouredSurfaces_;
  // Indices of the foreground's vertex maps that pntVMap found last, newest first.
  std::array<size_t, 2> recentVertexMaps_{SIZE_MAX, SIZE_MAX};
  uint64_t pointsAdded_ = 0;
  uint64_t polygonsAdded_ = 0;
  bool outOfMemory_ = false;
  GrowthMark growthMark_;
  PageMapper pageMapper_;
  size_t pointsAtMapping_ = 0;  // the foreground's points when its room was mapped

  // Records handed out by pointInfo and polyInfo; each stays valid until the
  // next call of the same operation. (Scans keep their own, so a scan
  // callback may ask for info on other elements.)
  EDPointInfo pointRecord_{};
  EDPolygonInfo polygonRecord_{};
  std::vector<LWPntID> polygonRecordPoints_;
  std::vector<uint32_t> cornerScratch_;  // addFace's point indices, reused
};
