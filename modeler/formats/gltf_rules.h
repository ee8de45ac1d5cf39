// What a glTF document says about a scene, apart from how its buffer is
// encoded: the attributes a layer's corners carry, the materials of its
// surfaces and which of them are seen from both sides.
#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/scene.h"

enum class ChannelKind { Texcoord, Normal, Colour, Weight, Root };

// One per-corner attribute of a layer: a per-point map and the per-polygon
// values of the same name, either of which may be missing.
struct CornerChannel {
  ChannelKind kind = ChannelKind::Weight;
  size_t dimension = 0;
  const VertexMap *perPoint = nullptr;
  const DiscontinuousMap *perPolygon = nullptr;
  std::string attribute;  // the custom attribute of a weight map
};

// The layer's map of that type and name, when it has at least the dimension
// the attribute needs.
template <typename Map>
const Map *usableMap(const Map *map, int dimension) {
  return map && map->dimension >= dimension ? map : nullptr;
}

// The names of the layer's maps of that type and at least that dimension, in
// the order they first appear.
std::vector<std::string> mapNames(const Layer &layer, LWID type, int dimension);

// A weight map's custom attribute: glTF wants a leading underscore, and
// upper-case letters, digits and underscores are what every reader takes
// ("SW_thick" gives _SW_THICK). Names that come out alike are numbered.
std::string weightAttribute(const std::string &mapName, const std::vector<CornerChannel> &taken);

// The layer's channels in the order the document lists its attributes: its
// UV maps, the normals, the weight colours (when given), the blade roots (the
// first such map of the layer) and every weight map. Normals and colours come
// from the caller, who works them out.
std::vector<CornerChannel> layerChannels(const Layer &layer, const CornerChannel &normals,
                                         const CornerChannel *colours);

// Adds the polygon's edges to the balance of a surface's polygons, which is
// not 0 when they leave an edge open, so that their back can be seen: some
// edge from a to b is not matched by as many from b to a. A closed shell (a
// solid, or a blade of two outline points closed, whose faces come in back to
// back pairs) is seen from outside only and can be culled; an open blade, a
// closed blade's root ring and a plain ground are open. The balance is one
// sum of hashed edges, counted forward and back (wrapping), so a field of
// millions of blades needs no edge table; unbalanced edges summing to 0 by
// chance is as unlikely as two 64-bit hashes meeting.
void addEdges(const uint32_t *corners, uint32_t count, uint64_t &balance);

// The material of the surface tag in the model, added on first use (noted in
// byTag); -1 for polygons without a surface, which take glTF's default material.
int materialOf(tinygltf::Model &model, std::unordered_map<int32_t, int> &byTag,
               const Scene &scene, int32_t surfaceTag);
