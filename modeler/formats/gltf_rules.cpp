/*
 * Holds the rules for turning a layer into glTF data: which vertex channels it gets, what they are
 * called, and which material a surface becomes. layerChannels gathers the channels from the
 * layer's maps through mapNames and names the weights through weightAttribute. addEdges keeps a
 * running sum that shows whether faces meet along their edges, and materialOf adds materials to
 * the model as surfaces first appear.
 */
#include "formats/gltf_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "formats/utf8_text.h"
#include "scene/blade_attributes.h"

std::vector<std::string> mapNames(const Layer &layer, LWID type, int dimension) {
  std::vector<std::string> names;
  auto note = [&](const auto &map) {
    // A name found in both kinds of map is listed once, at its first place, with vertex maps
    // before discontinuous ones.
    if (map.type == type && map.dimension >= dimension &&
        std::find(names.begin(), names.end(), map.name) == names.end()) {
      names.push_back(map.name);
    }
  };
  for (const VertexMap &map : layer.vertexMaps) note(map);
  for (const DiscontinuousMap &map : layer.discontinuousMaps) note(map);
  return names;
}

std::vector<CornerChannel> layerChannels(const Layer &layer, const CornerChannel &normals,
                                         const CornerChannel *colours) {
  std::vector<CornerChannel> channels;
  for (const std::string &name : mapNames(layer, LWVMAP_TXUV, 2)) {
    channels.push_back({ChannelKind::Texcoord, 2,
                        usableMap(layer.findVertexMap(LWVMAP_TXUV, name), 2),
                        usableMap(layer.findDiscontinuousMap(LWVMAP_TXUV, name), 2), {}});
  }
  channels.push_back(normals);
  if (colours) channels.push_back(*colours);
  const std::vector<std::string> rootNames = mapNames(layer, kBladeRootMapType, 3);
  if (!rootNames.empty()) {
    channels.push_back({ChannelKind::Root, 3,
                        usableMap(layer.findVertexMap(kBladeRootMapType, rootNames[0]), 3),
                        usableMap(layer.findDiscontinuousMap(kBladeRootMapType, rootNames[0]), 3),
                        "_ROOT"});
  }
  // Weights come last so that weightAttribute sees the names already taken: beside a root channel,
  // a weight map called "Root" becomes "_ROOT_2".
  for (const std::string &name : mapNames(layer, LWVMAP_WGHT, 1)) {
    CornerChannel weight{ChannelKind::Weight, 1,
                         usableMap(layer.findVertexMap(LWVMAP_WGHT, name), 1),
                         usableMap(layer.findDiscontinuousMap(LWVMAP_WGHT, name), 1), {}};
    weight.attribute = weightAttribute(name, channels);
    channels.push_back(weight);
  }
  return channels;
}

std::string weightAttribute(const std::string &mapName, const std::vector<CornerChannel> &taken) {
  std::string base = "_";
  for (char character : mapName) {
    const auto byte = static_cast<unsigned char>(character);
    // Bytes other than ASCII letters and digits become '_', so "Path 1" gives "_PATH_1"; a UTF-8
    // character of two bytes gives two underscores.
    base += std::isalnum(byte) && byte < 0x80 ? static_cast<char>(std::toupper(byte)) : '_';
  }
  std::string attribute = base;
  for (int number = 2;; ++number) {
    const bool used = std::any_of(taken.begin(), taken.end(), [&](const CornerChannel &channel) {
      return channel.attribute == attribute;
    });
    if (!used) return attribute;
    attribute = base + "_" + std::to_string(number);
  }
}

namespace {

// A fixed hash of a directed edge (splitmix64's finaliser), so that the same
// mesh always gives the same answer.
uint64_t edgeHash(uint64_t from, uint64_t to) {
  uint64_t value = from << 32 | to;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
  return value ^ (value >> 31);
}

}  // namespace

// Adds a face's directed edges to balance. An edge walked once each way contributes h(a,b) -
// h(b,a) and then its negative, which cancel exactly even when the unsigned sum wraps around. A
// closed, consistently wound mesh therefore ends with the balance it began with.
void addEdges(const uint32_t *corners, uint32_t count, uint64_t &balance) {
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t from = corners[k], to = corners[(k + 1) % count];
    balance += edgeHash(from, to) - edgeHash(to, from);
  }
}

// Returns the index of the surface's material, creating it on first use, or -1 for a tag outside
// the scene's list. byTag stores indices into this model's materials, so the two must be kept
// together.
int materialOf(tinygltf::Model &model, std::unordered_map<int32_t, int> &byTag,
               const Scene &scene, int32_t surfaceTag) {
  if (surfaceTag < 0 || size_t(surfaceTag) >= scene.tags.size()) return -1;
  auto found = byTag.find(surfaceTag);
  if (found != byTag.end()) return found->second;

  tinygltf::Material material;
  const std::string &surfaceName = scene.tagName(surfaceTag);
  material.name = asUtf8(surfaceName);
  const Surface *surface = scene.findSurface(surfaceName);
  // A tag without a matching surface still gets a material, in the default colour of Surface.
  const std::array<float, 3> colour = surface ? surface->colour : Surface{}.colour;
  material.pbrMetallicRoughness.baseColorFactor = {colour[0], colour[1], colour[2], 1.0};
  material.pbrMetallicRoughness.metallicFactor = 0.0;
  model.materials.push_back(material);
  const int index = static_cast<int>(model.materials.size() - 1);
  byTag.emplace(surfaceTag, index);
  return index;
}
