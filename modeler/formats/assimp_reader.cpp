#include "formats/assimp_reader.h"
#include "formats/file_extension.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

using Transform = aiMatrix4x4t<double>;

const char *const kUvMapName = "txuv";

struct PositionHash {
  size_t operator()(const Position &position) const {
    size_t hash = 0;
    for (double coordinate : position) {
      hash = hash * 1000003u ^ std::hash<double>{}(coordinate);
    }
    return hash;
  }
};

// A value a mesh gives each of its vertices, and the scene map it goes to.
struct VertexChannel {
  LWID type = LWVMAP_WGHT;
  std::string mapName;
  int dimension = 1;
  std::vector<float> values;   // dimension values per mesh vertex
  std::vector<bool> hasValue;  // per mesh vertex; empty when every vertex has one
};

std::string materialName(const aiMaterial &material) {
  aiString name;
  if (material.Get(AI_MATKEY_NAME, name) != AI_SUCCESS || name.length == 0) return "Default";
  return name.C_Str();
}

std::array<float, 3> materialColour(const aiMaterial &material) {
  aiColor4D colour;
  if (material.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS ||
      material.Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS) {
    return {colour.r, colour.g, colour.b};
  }
  return Surface{}.colour;
}

std::string colourMapName(unsigned set) {
  return set == 0 ? "colour" : "colour" + std::to_string(set + 1);
}

// The per-vertex values of one mesh that become vertex maps.
std::vector<VertexChannel> meshChannels(const aiMesh &mesh) {
  std::vector<VertexChannel> channels;
  const unsigned count = mesh.mNumVertices;
  if (mesh.HasTextureCoords(0)) {
    VertexChannel &uv = channels.emplace_back();
    uv.type = LWVMAP_TXUV;
    uv.mapName = kUvMapName;
    uv.dimension = 2;
    for (unsigned v = 0; v < count; ++v) {
      uv.values.insert(uv.values.end(), {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y});
    }
  }
  for (unsigned set = 0; mesh.HasVertexColors(set); ++set) {
    VertexChannel &weight = channels.emplace_back();
    weight.mapName = colourMapName(set);
    for (unsigned v = 0; v < count; ++v) {
      const aiColor4D &colour = mesh.mColors[set][v];
      weight.values.push_back((colour.r + colour.g + colour.b) / 3.0f);
    }
  }
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone &bone = *mesh.mBones[b];
    VertexChannel &weight = channels.emplace_back();
    weight.mapName = bone.mName.C_Str();
    weight.values.assign(count, 0.0f);
    weight.hasValue.assign(count, false);
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight &entry = bone.mWeights[w];
      if (entry.mVertexId >= count) continue;
      weight.values[entry.mVertexId] = entry.mWeight;
      weight.hasValue[entry.mVertexId] = true;
    }
  }
  return channels;
}

// Fills the one layer of the scene being read, node by node.
class LayerBuilder {
 public:
  LayerBuilder(const aiScene &source, Scene &scene) : scene_(scene) {
    Layer &layer = scene_.layers.emplace_back();
    layer.number = 1;
    for (unsigned m = 0; m < source.mNumMaterials; ++m) {
      const std::string name = materialName(*source.mMaterials[m]);
      if (!scene_.findSurface(name))
        scene_.surface(name).colour = materialColour(*source.mMaterials[m]);
      surfaceTagOfMaterial_.push_back(scene_.tagIndex(name));
    }
  }

  // Adds one placement of a mesh; false when the mesh refers to a vertex it
  // does not have.
  bool addMesh(const aiMesh &mesh, const Transform &transform) {
    Layer &layer = scene_.layers.front();
    const std::vector<uint32_t> pointOfVertex = mergeVertices(mesh, transform);
    const std::vector<VertexChannel> channels = meshChannels(mesh);
    const bool mirrored = transform.Determinant() < 0;
    const int32_t surfaceTag = mesh.mMaterialIndex < surfaceTagOfMaterial_.size()
                                   ? surfaceTagOfMaterial_[mesh.mMaterialIndex]
                                   : scene_.tagIndex("Default");
    std::vector<uint32_t> corners;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace &face = mesh.mFaces[f];
      if (face.mNumIndices < 3) continue;
      if (std::any_of(face.mIndices, face.mIndices + face.mNumIndices,
                      [&](unsigned v) { return v >= mesh.mNumVertices; })) {
        return false;
      }
      std::vector<unsigned> vertices(face.mIndices, face.mIndices + face.mNumIndices);
      if (mirrored) std::reverse(vertices.begin(), vertices.end());
      corners.clear();
      for (unsigned v : vertices) corners.push_back(pointOfVertex[v]);
      const uint32_t polygon = layer.addPolygon(LWPOLTYPE_FACE, corners.data(),
                                                static_cast<uint32_t>(corners.size()), surfaceTag);
      for (unsigned v : vertices) setCornerValues(channels, v, pointOfVertex[v], polygon);
    }
    return true;
  }

 private:
  std::vector<uint32_t> mergeVertices(const aiMesh &mesh, const Transform &transform) {
    Layer &layer = scene_.layers.front();
    std::vector<uint32_t> pointOfVertex(mesh.mNumVertices);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3t<double> local(mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z);
      const aiVector3t<double> placed = transform * local;
      // Adding 0.0 turns -0.0 into 0.0, so the two hash alike.
      const Position position{placed.x + 0.0, placed.y + 0.0, placed.z + 0.0};
      auto [found, added] = pointAt_.try_emplace(position, 0);
      if (added) found->second = layer.addPoint(position);
      pointOfVertex[v] = found->second;
    }
    return pointOfVertex;
  }

  // The first corner to reach a point gives the point its value; a later one
  // with another value keeps it inside its own polygon.
  void setCornerValues(const std::vector<VertexChannel> &channels, unsigned vertex, uint32_t point,
                       uint32_t polygon) {
    Layer &layer = scene_.layers.front();
    for (const VertexChannel &channel : channels) {
      if (!channel.hasValue.empty() && !channel.hasValue[vertex]) continue;
      const float *values = &channel.values[size_t(vertex) * channel.dimension];
      VertexMap &map = layer.vertexMap(channel.type, channel.mapName, channel.dimension);
      const float *held = map.find(point);
      if (!held) {
        map.set(point, values);
      } else if (std::memcmp(held, values, sizeof(float) * channel.dimension) != 0) {
        layer.discontinuousMap(channel.type, channel.mapName, channel.dimension)
            .set(point, polygon, values);
      }
    }
  }

  Scene &scene_;
  std::vector<int32_t> surfaceTagOfMaterial_;
  std::unordered_map<Position, uint32_t, PositionHash> pointAt_;
};

// Walks the node tree without recursion, handing each mesh placement to the
// builder with the node's transform accumulated from the root.
bool addNodeMeshes(const aiScene &source, LayerBuilder &builder) {
  std::vector<std::pair<const aiNode *, Transform>> pending{{source.mRootNode, Transform()}};
  while (!pending.empty()) {
    auto [node, parentTransform] = pending.back();
    pending.pop_back();
    const Transform transform = parentTransform * Transform(node->mTransformation);
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      if (node->mMeshes[m] >= source.mNumMeshes ||
          !builder.addMesh(*source.mMeshes[node->mMeshes[m]], transform)) {
        return false;
      }
    }
    for (unsigned c = node->mNumChildren; c-- > 0;) {
      pending.emplace_back(node->mChildren[c], transform);
    }
  }
  return true;
}

// The importer never returns from a PLY file whose header lacks its closing
// "end_header" line, as a cut-off download has.
bool plyHeaderIsCutOff(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  if (!std::getline(file, line) || line.rfind("ply", 0) != 0) return false;
  while (std::getline(file, line)) {
    if (line.rfind("end_header", 0) == 0) return false;
  }
  return true;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The JSON of a glTF file: the whole of a .gltf, the first chunk of a binary
// one (read alone, so a large buffer is not read twice); "" for other files.
std::string gltfJson(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  char header[20] = {};
  file.read(header, sizeof(header));
  if (file.gcount() == sizeof(header) && std::memcmp(header, "glTF", 4) == 0 &&
      std::memcmp(header + 16, "JSON", 4) == 0) {
    uint32_t length = 0;
    std::memcpy(&length, header + 12, sizeof(length));
    std::string json(length, '\0');
    file.read(json.data(), length);
    json.resize(static_cast<size_t>(file.gcount()));
    return json;
  }
  if (lowerExtension(path) != ".gltf") return "";
  file.clear();
  file.seekg(0);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The importer crashes on a glTF skin without inverse bind matrices, which the
// format allows.
bool gltfHasSkinWithoutBindMatrices(const std::string &path) {
  const std::string json = gltfJson(path);
  if (json.empty()) return false;
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object() || !document.contains("skins") || !document["skins"].is_array()) {
    return false;
  }
  for (const nlohmann::json &skin : document["skins"]) {
    if (!skin.is_object() || !skin.contains("inverseBindMatrices")) return true;
  }
  return false;
}

std::optional<int> metadataInteger(const aiScene &source, const char *key) {
  int32_t value = 0;
  if (source.mMetaData && source.mMetaData->Get(key, value)) return value;
  return std::nullopt;
}

std::optional<FrameAxis> statedAxis(const aiScene &source, const char *axisKey,
                                    const char *signKey) {
  const std::optional<int> axis = metadataInteger(source, axisKey);
  const std::optional<int> sign = metadataInteger(source, signKey);
  if (!axis || !sign || *axis < 0 || *axis > 2 || (*sign != 1 && *sign != -1)) return std::nullopt;
  return FrameAxis{*axis, *sign};
}

// FBX global settings: UnitScaleFactor counts centimetres per unit; the axes
// count only when they name three different ones.
StatedFrame statedFrame(const aiScene &source) {
  StatedFrame stated;
  double unitScale = 0;
  float unitScaleFloat = 0;
  if (source.mMetaData && source.mMetaData->Get("UnitScaleFactor", unitScale) && unitScale > 0) {
    stated.metresPerUnit = unitScale / 100;
  } else if (source.mMetaData && source.mMetaData->Get("UnitScaleFactor", unitScaleFloat) &&
             unitScaleFloat > 0) {
    stated.metresPerUnit = double(unitScaleFloat) / 100;
  }
  const auto right = statedAxis(source, "CoordAxis", "CoordAxisSign");
  const auto up = statedAxis(source, "UpAxis", "UpAxisSign");
  const auto front = statedAxis(source, "FrontAxis", "FrontAxisSign");
  if (right && up && front && right->index != up->index && up->index != front->index &&
      front->index != right->index) {
    stated.axes = AxisFrame{*right, *up, *front};
  }
  return stated;
}

// Why the importer must not be given the file, or "" when it may.
std::string importerHazard(const std::string &path) {
  if (plyHeaderIsCutOff(path))
    return "the PLY header has no end_header line; the file is cut short";
  if (gltfHasSkinWithoutBindMatrices(path)) {
    return "a skin without inverseBindMatrices, which the importer cannot read; export the skin "
           "with its bind matrices, or without the skin";
  }
  return "";
}

}  // namespace

bool readAssimpFile(const std::string &path, Scene &scene, std::string &error,
                    StatedFrame *stated) {
  if (const std::string hazard = importerHazard(path); !hazard.empty()) {
    error = path + ": " + hazard;
    return false;
  }
  Assimp::Importer importer;
  const aiScene *source = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  if (!source) {
    error = path + ": " + importer.GetErrorString();
    return false;
  }
  if (!source->mRootNode || source->mNumMeshes == 0) {
    error = path + ": the file holds no mesh";
    return false;
  }

  Scene read;
  LayerBuilder builder(*source, read);
  if (!addNodeMeshes(*source, builder)) {
    error = path + ": a face refers to a vertex or mesh that the file does not have";
    return false;
  }
  scene = std::move(read);
  if (stated) *stated = statedFrame(*source);
  return true;
}

std::vector<std::string> assimpExtensions() {
  std::string list;  // "*.3ds;*.fbx;..."
  Assimp::Importer().GetExtensionList(list);
  std::vector<std::string> extensions;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string pattern = list.substr(start, end - start);
    if (pattern.rfind("*.", 0) == 0) {
      extensions.push_back(lowerCase(pattern.substr(1)));
    }
    start = end + 1;
  }
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  return extensions;
}
