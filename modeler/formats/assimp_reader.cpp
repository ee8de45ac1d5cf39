/*
 * Reads a mesh file through Assimp and turns it into a scene with one layer. The bytes are
 * screened before the importer sees them, the importer opens other files only through a guarded
 * file system, and sceneProblem checks the result. LayerBuilder then merges the vertices into
 * points and adds polygons, surfaces and vertex maps, while addNodeMeshes walks the node tree for
 * it. That order matters, because the builder and the walk follow indices and pointers that only
 * sceneProblem has checked. The caller's scene is assigned at the very end, so a failed read
 * leaves it untouched.
 */
#include "formats/assimp_reader.h"

#include <assimp/IOSystem.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "formats/file_bytes.h"
#include "formats/file_extension.h"
#include "formats/import_guard.h"

namespace {

using Transform = aiMatrix4x4t<double>;

// Every mesh uses this one name, so all texture coordinates of the file land in a single map.
const char *const kUvMapName = "txuv";

// Multiplying before each mix makes the order of the coordinates count, so points that merely swap
// x and z do not collide by design.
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
  // The defaults describe a weight map with one value per vertex; the texture channel changes the
  // type and dimension.
  LWID type = LWVMAP_WGHT;
  std::string mapName;
  int dimension = 1;
  std::vector<float> values;   // dimension values per mesh vertex
  std::vector<bool> hasValue;  // per mesh vertex; empty when every vertex has one
};

// Materials without a name all become "Default" and so share one surface. addMesh uses the same
// name for a mesh whose material index is out of range.
std::string materialName(const aiMaterial &material) {
  aiString name;
  if (material.Get(AI_MATKEY_NAME, name) != AI_SUCCESS || name.length == 0) return "Default";
  return name.C_Str();
}

// Tries the diffuse colour, then the base colour that physically based materials carry, then the
// default of Surface. Alpha is dropped.
std::array<float, 3> materialColour(const aiMaterial &material) {
  aiColor4D colour;
  if (material.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS ||
      material.Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS) {
    return {colour.r, colour.g, colour.b};
  }
  return Surface{}.colour;
}

// Set 0 gives "colour", set 1 "colour2", set 2 "colour3".
std::string colourMapName(unsigned set) {
  return set == 0 ? "colour" : "colour" + std::to_string(set + 1);
}

// The per-vertex values of one mesh that become vertex maps.
std::vector<VertexChannel> meshChannels(const aiMesh &mesh) {
  // Only the first texture coordinate set is read, and only its first two components. Each colour
  // set and each bone becomes a weight map of its own.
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
  // HasVertexColors returns false past Assimp's highest set, which ends the loop; it also ends at
  // the first set the mesh lacks.
  for (unsigned set = 0; mesh.HasVertexColors(set); ++set) {
    VertexChannel &weight = channels.emplace_back();
    weight.mapName = colourMapName(set);
    for (unsigned v = 0; v < count; ++v) {
      const aiColor4D &colour = mesh.mColors[set][v];
      // The weight is the mean of red, green and blue: 0.9, 0.6 and 0.3 give 0.6.
      weight.values.push_back((colour.r + colour.g + colour.b) / 3.0f);
    }
  }
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone &bone = *mesh.mBones[b];
    VertexChannel &weight = channels.emplace_back();
    weight.mapName = bone.mName.C_Str();
    weight.values.assign(count, 0.0f);
    // Marks which vertices the bone lists, so a listed weight of 0 differs from no weight at all.
    // Vertices left false get no entry in the map.
    weight.hasValue.assign(count, false);
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight &entry = bone.mWeights[w];
      // meshProblem does not check the vertex numbers in bone weights, so entries out of range are
      // dropped here.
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
  // Creates the layer that the other methods reach through layers.front(), and one surface per
  // material name. When two materials share a name, the first one's colour stays.
  LayerBuilder(const aiScene &source, Scene &scene) : scene_(scene) {
    Layer &layer = scene_.layers.emplace_back();
    layer.number = 1;
    for (unsigned m = 0; m < source.mNumMaterials; ++m) {
      const std::string name = materialName(*source.mMaterials[m]);
      if (!scene_.findSurface(name))
        scene_.surface(name).colour = materialColour(*source.mMaterials[m]);
      // Pushed for every material, also when its surface already existed, so that a mesh's
      // material index can be used directly as an index here.
      surfaceTagOfMaterial_.push_back(scene_.tagIndex(name));
    }
  }

  // What went wrong, "" while all is well.
  const std::string &problem() const { return problem_; }

  // Adds one placement of a mesh, whose indices sceneProblem has checked.
  void addMesh(const aiMesh &mesh, const Transform &transform) {
    // Runs once per placement: a mesh that two nodes refer to is added twice, each time with that
    // node's transform.
    Layer &layer = scene_.layers.front();
    const std::vector<uint32_t> pointOfVertex = mergeVertices(mesh, transform);
    const std::vector<VertexChannel> channels = meshChannels(mesh);
    // A negative determinant means the transform mirrors, as a scale of -1 along x does, and that
    // flips which side a face shows. Reversing the corners below turns it back.
    const bool mirrored = transform.Determinant() < 0;
    // sceneProblem does not check the material index, hence the range test.
    const int32_t surfaceTag = mesh.mMaterialIndex < surfaceTagOfMaterial_.size()
                                   ? surfaceTagOfMaterial_[mesh.mMaterialIndex]
                                   : scene_.tagIndex("Default");
    std::vector<uint32_t> corners;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace &face = mesh.mFaces[f];
      // Points and lines make no polygon, but mergeVertices has already added their vertices to
      // the layer as points.
      if (face.mNumIndices < 3) continue;
      // Works on a copy, because the mesh is const and another node may place it without
      // mirroring.
      std::vector<unsigned> vertices(face.mIndices, face.mIndices + face.mNumIndices);
      if (mirrored) std::reverse(vertices.begin(), vertices.end());
      corners.clear();
      for (unsigned v : vertices) corners.push_back(pointOfVertex[v]);
      const uint32_t polygon = layer.addPolygon(LWPOLTYPE_FACE, corners.data(),
                                                static_cast<uint32_t>(corners.size()), surfaceTag);
      // Comes after addPolygon because a value that differs from the point's own is stored under
      // the polygon's index.
      for (unsigned v : vertices) setCornerValues(channels, v, pointOfVertex[v], polygon);
    }
  }

 private:
  // Returns the layer point for each mesh vertex. Vertices at exactly the same place after the
  // transform share one point, also across meshes, which rejoins surfaces that a format splits at
  // texture seams. There is no tolerance: the slightest difference makes a second point.
  std::vector<uint32_t> mergeVertices(const aiMesh &mesh, const Transform &transform) {
    Layer &layer = scene_.layers.front();
    std::vector<uint32_t> pointOfVertex(mesh.mNumVertices);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3t<double> local(mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z);
      const aiVector3t<double> placed = transform * local;
      // Adding 0.0 turns -0.0 into 0.0, so the two hash alike.
      const Position position{placed.x + 0.0, placed.y + 0.0, placed.z + 0.0};
      // The source coordinates are already known to be finite, but a large transform can still
      // overflow them. Only the first problem is kept, and the walk goes on; importChecked asks
      // for it afterwards.
      if (problem_.empty() && !std::all_of(position.begin(), position.end(),
                                           [](double c) { return std::isfinite(c); })) {
        problem_ = "point " + std::to_string(layer.points.size()) + " (vertex " +
                   std::to_string(v) + " of a mesh) is not finite once its node's transform moves it";
      }
      // The 0 is a placeholder that is replaced at once when the position is new; otherwise the
      // stored index is used.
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
    // At a texture seam, if the first corner brings (0, 0.5) the point takes that value. A later
    // corner with (1, 0.5) at the same point is stored in the discontinuous map for its polygon
    // alone.
    Layer &layer = scene_.layers.front();
    for (const VertexChannel &channel : channels) {
      if (!channel.hasValue.empty() && !channel.hasValue[vertex]) continue;
      const auto dimension = static_cast<size_t>(channel.dimension);
      // Values lie one vertex after another, so with dimension 2 vertex 5 starts at index 10.
      const float *values = &channel.values[size_t{vertex} * dimension];
      VertexMap &map = layer.vertexMap(channel.type, channel.mapName, channel.dimension);
      const float *held = map.find(point);
      if (!held) {
        map.set(point, values);
      } else if (std::memcmp(held, values, sizeof(float) * dimension) != 0) {
        // The comparison is by bytes, so even 0.0 and -0.0 count as different; that only adds an
        // entry.
        layer.discontinuousMap(channel.type, channel.mapName, channel.dimension)
            .set(point, polygon, values);
      }
    }
  }

  // Held by reference, so the scene must outlive the builder.
  Scene &scene_;
  std::string problem_;
  std::vector<int32_t> surfaceTagOfMaterial_;
  // Kept for the whole build and not per mesh, which is what joins neighbouring meshes at shared
  // positions.
  std::unordered_map<Position, uint32_t, PositionHash> pointAt_;
};

// Walks the node tree without recursion, handing each mesh placement to the
// builder with the node's transform accumulated from the root.
void addNodeMeshes(const aiScene &source, LayerBuilder &builder) {
  // Holds nodes still to visit, each with its parent's accumulated transform; the root starts from
  // the identity. There is no limit or null check here, because sceneProblem has walked the same
  // tree first.
  std::vector<std::pair<const aiNode *, Transform>> pending{{source.mRootNode, Transform()}};
  while (!pending.empty()) {
    auto [node, parentTransform] = pending.back();
    pending.pop_back();
    // The parent stands on the left, so a vertex goes through its own node's transform first and
    // then through those above it.
    const Transform transform = parentTransform * Transform(node->mTransformation);
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      builder.addMesh(*source.mMeshes[node->mMeshes[m]], transform);
    }
    // Children are pushed last to first, so the first one is popped first and the file's order is
    // kept. That order decides the point numbering and which corner gives a shared point its
    // value.
    for (unsigned c = node->mNumChildren; c-- > 0;) {
      pending.emplace_back(node->mChildren[c], transform);
    }
  }
}

std::string lowerCase(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The files a source may read beside itself: those its folder holds, also
// once symbolic links are followed.
class ReferenceResolver {
 public:
  // "models/tree.obj" gives the folder "models/", and "tree.obj" gives "".
  explicit ReferenceResolver(const std::string &sourcePath) {
    const size_t slash = sourcePath.find_last_of('/');
    folder_ = slash == std::string::npos ? "" : sourcePath.substr(0, slash + 1);
  }
  const std::string &folder() const { return folder_; }

  // "" with the path to open, or why the reference may not be followed.
  std::string resolve(const std::string &reference, std::string &path) const {
    // The text of the reference is judged before the file system is touched.
    if (std::string problem = referenceProblem(reference); !problem.empty()) return problem;
    path = folder_ + reference;
    // With a null buffer realpath allocates its result, so both strings are freed below; free
    // accepts the null of a failed call. An empty folder is resolved as ".".
    char *folder = realpath(folder_.empty() ? "." : folder_.c_str(), nullptr);
    char *target = folder ? realpath(path.c_str(), nullptr) : nullptr;
    // The slash added to the folder keeps a sibling out: "/a/models2/x" does not begin with
    // "/a/models/". The text is built before the frees, since it reads target.
    const std::string problem =
        !target ? std::string("cannot be opened: ") + std::strerror(errno)
        : std::string(target).rfind(std::string(folder) + "/", 0) != 0
            ? "outside the file's folder once its links are followed"
            : "";
    std::free(folder);
    std::free(target);
    return problem;
  }

  // Gives no size when the reference is refused or the file cannot be opened. The size is read
  // from the open descriptor, so it belongs to the very file that was opened.
  std::optional<uint64_t> fileSize(const std::string &reference) const {
    std::string path, error;
    if (!resolve(reference, path).empty()) return std::nullopt;
    const int descriptor = openRegularFile(path, error);
    if (descriptor < 0) return std::nullopt;
    struct stat status {};
    const bool known = fstat(descriptor, &status) == 0;
    close(descriptor);
    return known ? std::optional<uint64_t>(static_cast<uint64_t>(status.st_size)) : std::nullopt;
  }

 private:
  std::string folder_;  // with its trailing slash; "" for the working directory
};

// What the importer may open: the source from the bytes already read and
// checked, and other files only as the resolver allows. A refused file is
// noted, and the import then fails with the reason.
class GuardedIOSystem : public Assimp::IOSystem {
 public:
  // The data is borrowed, not copied, so it must stay alive as long as this object and its
  // streams.
  GuardedIOSystem(const std::string &sourcePath, const uint8_t *data, size_t size)
      : sourcePath_(sourcePath), resolver_(sourcePath), data_(data), size_(size) {}

  const std::string &refusal() const { return refusal_; }

  // Only answers the question and notes no refusal, so an importer may probe for files without
  // making the import fail.
  bool Exists(const char *file) const override {
    std::string path;
    return file == sourcePath_ || allowedPath(file, path).empty();
  }
  char getOsSeparator() const override { return '/'; }

  Assimp::IOStream *Open(const char *file, const char *mode) override {
    // The false leaves the bytes with their owner, so the source can be opened more than once.
    if (file == sourcePath_) return new Assimp::MemoryIOStream(data_, size_, false);
    // Catches "w", "a" and also "r+", which could write as well.
    if (std::string(mode).find_first_of("wa+") != std::string::npos) return refuse(file, "writing");
    std::string path, error;
    // A file that is not there at all (an optional companion such as an
    // animation beside an SMD mesh, or one of the places an importer tries
    // in turn) is simply missing, as it would be to the importer's own file
    // access; only a file that exists where the source may not reach is
    // refused.
    if (std::string problem = allowedPath(file, path); !problem.empty()) {
      return missing(file) ? nullptr : refuse(file, problem);
    }
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return refuse(file, error);
    // The stream outlives the local vector, so it gets its own copy; the true makes it free that
    // copy with delete[], which is why this is a new[] array.
    auto *copy = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return new Assimp::MemoryIOStream(copy, bytes.size(), true);
  }
  void Close(Assimp::IOStream *stream) override { delete stream; }

 private:
  // lstat does not follow links, so a link whose target is gone still counts as present and is
  // refused. Errors other than ENOENT do not count as missing either.
  static bool missing(const std::string &file) {
    struct stat status {};
    return lstat(file.c_str(), &status) != 0 && errno == ENOENT;
  }

  // The reference the importer makes, relative to the source's folder.
  std::string allowedPath(const std::string &file, std::string &path) const {
    // The importer builds its file names from the source's path, so the folder is stripped to get
    // back the reference. With an empty folder every name passes this test and the resolver
    // decides.
    const std::string &folder = resolver_.folder();
    if (file.rfind(folder, 0) != 0) return "outside the file's folder";
    return resolver_.resolve(file.substr(folder.size()), path);
  }

  Assimp::IOStream *refuse(const std::string &file, const std::string &problem) {
    // Keeps the first reason only. An importer may carry on after the null, so importChecked asks
    // for the refusal even when the import succeeds.
    if (refusal_.empty()) {
      const std::string &folder = resolver_.folder();
      const std::string reference = file.rfind(folder, 0) == 0 ? file.substr(folder.size()) : file;
      refusal_ = "refers to \"" + reference + "\": " + problem;
    }
    return nullptr;
  }

  std::string sourcePath_;
  ReferenceResolver resolver_;
  const uint8_t *data_;
  size_t size_;
  std::string refusal_;
};

bool isFinite(const aiVector3D &point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// Returns the first problem found, or "" when there is none; the index serves only the message.
// Each array's presence is tested before its elements are read.
std::string meshProblem(const aiMesh &mesh, unsigned index) {
  const std::string name = "mesh " + std::to_string(index);
  if (mesh.mNumVertices > 0 && !mesh.mVertices) return name + " has no vertex positions";
  if (mesh.mNumFaces > 0 && !mesh.mFaces) return name + " has no faces";
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    if (!isFinite(mesh.mVertices[v])) {
      return name + " vertex " + std::to_string(v) + " has a coordinate that is not a finite number";
    }
  }
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace &face = mesh.mFaces[f];
    if (face.mNumIndices > 0 && !face.mIndices) return name + " face " + std::to_string(f) + " has no corners";
    for (unsigned k = 0; k < face.mNumIndices; ++k) {
      if (face.mIndices[k] >= mesh.mNumVertices) {
        return name + " face " + std::to_string(f) + " refers to vertex " +
               std::to_string(face.mIndices[k]) + ", but the mesh has " +
               std::to_string(mesh.mNumVertices);
      }
    }
  }
  // Only the presence of the arrays is checked here; meshChannels skips weights for vertices the
  // mesh does not have.
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    if (!mesh.mBones || !mesh.mBones[b] || (mesh.mBones[b]->mNumWeights > 0 && !mesh.mBones[b]->mWeights)) {
      return name + " has a bone without its weights";
    }
  }
  return "";
}

// Get fails both when the key is absent and when its value has another type, and either way the
// result is empty.
std::optional<int> metadataInteger(const aiScene &source, const char *key) {
  int32_t value = 0;
  if (source.mMetaData && source.mMetaData->Get(key, value)) return value;
  return std::nullopt;
}

// An axis counts only when its index is 0, 1 or 2 and its sign is 1 or -1; otherwise it is treated
// as not stated.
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
  // The value is tried as a double and then as a float, because Get matches the stored type. A
  // factor of 2.54 gives 0.0254 metres per unit; zero or a negative factor leaves the unit
  // unstated.
  if (source.mMetaData && source.mMetaData->Get("UnitScaleFactor", unitScale) && unitScale > 0) {
    stated.metresPerUnit = unitScale / 100;
  } else if (source.mMetaData && source.mMetaData->Get("UnitScaleFactor", unitScaleFloat) &&
             unitScaleFloat > 0) {
    stated.metresPerUnit = double(unitScaleFloat) / 100;
  }
  const auto right = statedAxis(source, "CoordAxis", "CoordAxisSign");
  const auto up = statedAxis(source, "UpAxis", "UpAxisSign");
  const auto front = statedAxis(source, "FrontAxis", "FrontAxisSign");
  // Two equal axes cannot span a frame, so the axes stay unset then, while a unit found above is
  // still reported.
  if (right && up && front && right->index != up->index && up->index != front->index &&
      front->index != right->index) {
    stated.axes = AxisFrame{*right, *up, *front};
  }
  return stated;
}

bool isFinite(const aiMatrix4x4 &matrix) {
  // The matrix keeps its sixteen values as consecutive members starting at a1, so they can be read
  // as an array.
  const ai_real *values = &matrix.a1;
  return std::all_of(values, values + 16, [](ai_real value) { return std::isfinite(value); });
}

// What the importer handed back must hold together before it is read: every
// index in range, every count backed by its array, every position finite.
std::string sceneProblem(const aiScene &source) {
  if (!source.mRootNode || source.mNumMeshes == 0 || !source.mMeshes) return "the file holds no mesh";
  for (unsigned m = 0; m < source.mNumMeshes; ++m) {
    if (!source.mMeshes[m]) return "mesh " + std::to_string(m) + " is missing";
    if (std::string problem = meshProblem(*source.mMeshes[m], m); !problem.empty()) return problem;
  }
  // The LayerBuilder constructor dereferences every material, so none may be null.
  for (unsigned m = 0; m < source.mNumMaterials; ++m) {
    if (!source.mMaterials || !source.mMaterials[m]) return "material " + std::to_string(m) + " is missing";
  }
  std::vector<const aiNode *> pending{source.mRootNode};
  size_t visited = 0;
  while (!pending.empty()) {
    const aiNode *node = pending.back();
    pending.pop_back();
    // Stops after 16777216 visits. A tree that loops back on itself would otherwise never empty
    // the list, neither here nor in addNodeMeshes.
    if (++visited > size_t{1} << 24) return "the node tree is too large or loops";
    if (!isFinite(node->mTransformation)) {
      return "node \"" + std::string(node->mName.C_Str()) + "\" has a transform that is not finite";
    }
    for (unsigned k = 0; k < node->mNumMeshes; ++k) {
      if (node->mMeshes[k] >= source.mNumMeshes) {
        return "node \"" + std::string(node->mName.C_Str()) + "\" refers to a mesh the file does not have";
      }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c) {
      if (!node->mChildren || !node->mChildren[c]) return "a node has a missing child";
      pending.push_back(node->mChildren[c]);
    }
  }
  return "";
}

bool hasPolygon(const Scene &scene) {
  return std::any_of(scene.layers.begin(), scene.layers.end(),
                     [](const Layer &layer) { return !layer.polygons.empty(); });
}

bool importChecked(const uint8_t *data, size_t size, const std::string &path,
                   const ReferenceResolver &resolver, Scene &scene, std::string &error,
                   StatedFrame *stated) {
  const std::string extension = lowerExtension(path);
  // The importer drops a byte-order mark from some text formats and not from
  // others; the guards and the importer both see the bytes after it.
  const size_t start = byteOrderMarkLength(data, size);
  // Both size and pointer skip the mark, so a mark of three bytes makes the source start at data +
  // 3. The callback lets the hazard check ask for the size of files the source refers to, under
  // the resolver's rules.
  ImportSource source{data + start, size - start, extension,
                      [&](const std::string &reference) { return resolver.fileSize(reference); }};
  // Comes before the importer exists, so a file reported as a hazard is never parsed.
  if (std::string hazard = importerHazard(source); !hazard.empty()) {
    error = path + ": " + hazard;
    return false;
  }
  Assimp::Importer importer;
  // The raw pointer is kept to read the refusal later. It is valid only while the importer lives,
  // and so is the scene that ReadFile returns.
  auto *files = new GuardedIOSystem(path, source.data, source.size);
  importer.SetIOHandler(files);  // the importer owns it from here
  // Validation is the only step asked for. Without triangulation, faces keep the number of corners
  // they have in the file.
  const aiScene *read = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  // Tested before the null result, because the refusal names the cause, and because an import may
  // succeed without the file it was denied.
  if (!files->refusal().empty()) {
    error = path + ": " + files->refusal();
    return false;
  }
  if (!read) {
    error = path + ": " + importer.GetErrorString();
    return false;
  }
  if (std::string problem = sceneProblem(*read); !problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  // Built apart from the caller's scene, so the failures below cannot leave that one half filled.
  Scene built;
  LayerBuilder builder(*read, built);
  addNodeMeshes(*read, builder);
  if (!builder.problem().empty()) {
    error = path + ": " + builder.problem();
    return false;
  }
  // A file of points and lines alone passes sceneProblem, since it does hold meshes, and is turned
  // away here.
  if (!hasPolygon(built)) {
    error = path + ": the file holds no polygon of three or more corners (points and lines are not read)";
    return false;
  }
  scene = std::move(built);
  // Written only on success, and read while the importer still owns the source scene.
  if (stated) *stated = statedFrame(*read);
  return true;
}

}  // namespace

bool readAssimpBytes(const uint8_t *data, size_t size, const std::string &path, Scene &scene,
                     std::string &error, StatedFrame *stated) {
  // Covers the hazard check, the import and the building. Only running out of memory becomes an
  // error text; other exceptions pass through to the caller.
  try {
    return importChecked(data, size, path, ReferenceResolver(path), scene, error, stated);
  } catch (const std::bad_alloc &) {
    error = path + ": not enough memory to read the file";
    return false;
  }
}

bool readAssimpFile(const std::string &path, Scene &scene, std::string &error,
                    StatedFrame *stated) {
  // The bytes have to live until readAssimpBytes returns, because the importer's file system reads
  // straight from them.
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, bytes, error)) return false;
  return readAssimpBytes(bytes.data(), bytes.size(), path, scene, error, stated);
}

std::vector<std::string> assimpExtensions() {
  // Cuts the list at its semicolons: "*.3ds;*.FBX" gives ".3ds" and ".fbx". Dropping only the star
  // keeps the dot, and patterns that do not begin with "*." are left out.
  std::string list;  // "*.3ds;*.fbx;..."
  Assimp::Importer().GetExtensionList(list);
  std::vector<std::string> extensions;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(';', start);
    // The last pattern has no semicolon after it, so it ends where the list ends.
    if (end == std::string::npos) end = list.size();
    std::string pattern = list.substr(start, end - start);
    if (pattern.rfind("*.", 0) == 0) {
      extensions.push_back(lowerCase(pattern.substr(1)));
    }
    start = end + 1;
  }
  // Sorted first, because std::unique removes only equal neighbours.
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  return extensions;
}
