// The blade's root cross-section: one of six built-in outlines scaled by the
// root half-width, or the points modelled in the background layers (the
// template). Outlines lie in the blade-local plane y = 0 and run in the order
// in which mesh output creates points, builds polygons and assigns u.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/vector3d.h"
#include "swardsmith/host_services.h"
#include "settings/grass_settings.h"

struct BladeOutline {
  std::vector<Vector3D> points;
  int32_t count() const { return static_cast<int32_t>(points.size()); }
};

inline constexpr int32_t kShapeTypeCount = 6;

// The labels of the "Shape type" pop-up in shapeType order, then null.
extern const char *const kShapeTypeNames[kShapeTypeCount + 1];

// The built-in outline of shapeType for root half-width w, from the edge at
// z = -w to the edge at z = +w, folded towards -X. A shapeType outside the
// pop-up's range gives outline 0.
BladeOutline builtInOutline(int32_t shapeType, double w);

// Length of the outline's polyline, with the edge from the last point back to
// the first when closed.
double outlineLength(const BladeOutline &outline, bool closed);

// The points modelled in the background layers (the template), empty when
// they hold none or op is null: their modelled x and z, unscaled and not
// re-centred, in the reverse of the host's scan order. The background does not
// change during a build, so one collection serves every blade of a pass.
BladeOutline collectBladeTemplate(const MeshEditOp *op);

// The template when it is usable, else the built-in outline for half-width w.
// A template of fewer than two points (three when settings.closed is 1) or
// with no finite, non-zero length cannot carry texture coordinates.
BladeOutline bladeOutline(const GrassSettings &settings, const BladeOutline &bladeTemplate,
                          double w);

// The client data of collectTemplatePoint: slots filled from the last down.
struct TemplateScan {
  Vector3D *slots = nullptr;
  int32_t count = 0;
  int32_t next = 0;  // the slot the next point fills; below 0 once all are filled
};

// The point-scan callback that fills the TemplateScan given as userData;
// points beyond the slots are ignored.
EDError collectTemplatePoint(void *userData, const EDPointInfo *info);
