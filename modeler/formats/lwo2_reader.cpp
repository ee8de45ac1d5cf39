/*
 * Parses an LWO2 file from memory into a Scene, stopping at the first claim the bytes do not back.
 * readForm cuts the FORM into chunks and readChunk hands each to its reader, which consumes a
 * cursor bounded to that chunk and adds to the current layer or the scene. The shared Reader
 * carries the scene being built and the range of the latest POLS chunk, which PTAG and VMAD
 * indices count from. Order therefore matters: TAGS must come before the PTAG that uses it, points
 * before polygons and maps, and polygons before their tags.
 */
#include "formats/lwo2_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/lwo2_chunks.h"

namespace {

// A bounded window on the file's bytes; positions are offsets from the start
// of the file. Callers check left() before the fixed-size reads.
struct Cursor {
  const uint8_t *data = nullptr;
  size_t position = 0;
  size_t end = 0;

  size_t left() const { return end - position; }
  uint16_t u2() {
    // Numbers are stored high byte first, whatever the machine's own order: bytes 01 02 give 258.
    const uint16_t value = static_cast<uint16_t>(data[position] << 8 | data[position + 1]);
    position += 2;
    return value;
  }
  uint32_t u4() {
    // Each byte is widened to unsigned before shifting; a plain int would overflow when the top
    // byte is 0x80 or more.
    const uint32_t value = uint32_t{data[position]} << 24 | uint32_t{data[position + 1]} << 16 |
                           uint32_t{data[position + 2]} << 8 | uint32_t{data[position + 3]};
    position += 4;
    return value;
  }
  float f4() {
    const uint32_t bits = u4();
    float value;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

// Reads an index of two or four bytes, told apart by the first byte: 01 02 is 258, FF 01 00 00 is
// 65536 once the mask drops the marker byte. Returns false with the cursor unmoved when the bytes
// run out, so an error can report where the index began.
bool readVx(Cursor &cursor, uint32_t &value) {
  if (cursor.left() < 2) return false;
  if (cursor.data[cursor.position] != 0xFF) {
    value = cursor.u2();
    return true;
  }
  if (cursor.left() < 4) return false;
  value = cursor.u4() & kLwoMaxIndex;
  return true;
}

// A null-terminated string padded to an even length; a pad byte missing at
// the very end of the chunk is forgiven.
bool readS0(Cursor &cursor, std::string &text) {
  const uint8_t *begin = cursor.data + cursor.position;
  const void *terminator = std::memchr(begin, 0, cursor.left());
  if (!terminator) return false;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t *>(terminator) - begin);
  text.assign(reinterpret_cast<const char *>(begin), length);
  // The terminator counts towards the even length: "abc" takes 4 bytes, "ab" takes 3 plus a pad
  // byte, and an empty string takes 2.
  const size_t stored = length + 1 + ((length + 1) & 1);
  cursor.position += std::min(stored, cursor.left());
  return true;
}

// A chunk code for messages: its letters when all are printable ASCII, otherwise hex, so a damaged
// file cannot put control characters into the error text.
std::string chunkName(LWID id) {
  const std::string letters = lwidText(id);
  const bool printable = std::all_of(letters.begin(), letters.end(),
                                     [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (printable) return letters;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(id));
  return hex;
}

struct Chunk {
  LWID id = 0;
  size_t offset = 0;  // of the chunk's header
  Cursor body;
};

// State shared by all chunk readers, and the one place that words errors. It holds references
// only, so the name, scene and error string must outlive it. The fail functions return false so
// that a reader can report and leave in one statement.
class Reader {
 public:
  Reader(const std::string &displayName, Scene &scene, std::string &error)
      : name_(displayName), scene_(scene), error_(error) {}

  bool fail(const std::string &problem) {
    error_ = name_ + ": " + problem;
    return false;
  }
  bool fail(const Chunk &chunk, const std::string &problem) {
    return fail("chunk " + chunkName(chunk.id) + " at offset " + std::to_string(chunk.offset) +
                ": " + problem);
  }
  bool cutOff(const Chunk &chunk, const Cursor &cursor, const std::string &what) {
    return fail(chunk, what + " at offset " + std::to_string(cursor.position) +
                           " is cut off by the end of the chunk");
  }

  Scene &scene() { return scene_; }
  // The layer that chunks go to; the first chunk that needs one before any
  // LAYR opens an implicit layer 0.
  Layer &layer() {
    if (scene_.layers.empty()) startLayer();
    return scene_.layers.back();
  }
  // Clearing the POLS range keeps a PTAG or VMAD that precedes the new layer's first POLS from
  // using the previous layer's range: with a count of 0 every polygon index is out of range.
  void startLayer() {
    scene_.layers.emplace_back();
    polsBegin_ = 0;
    polsCount_ = 0;
  }
  void setLatestPols(uint32_t begin, uint32_t count) {
    polsBegin_ = begin;
    polsCount_ = count;
  }
  uint32_t polsBegin() const { return polsBegin_; }
  uint32_t polsCount() const { return polsCount_; }

 private:
  const std::string &name_;
  Scene &scene_;
  std::string &error_;
  uint32_t polsBegin_ = 0;  // the most recent POLS chunk of the current layer
  uint32_t polsCount_ = 0;
};

// Tags are appended, so several TAGS chunks form one list. Empty tags are kept as well, because
// PTAG refers to tags by their position.
bool readTags(Reader &reader, Chunk &chunk) {
  Cursor &cursor = chunk.body;
  while (cursor.left() > 0) {
    std::string tag;
    if (!readS0(cursor, tag)) return reader.cutOff(chunk, cursor, "the tag");
    reader.scene().tags.push_back(std::move(tag));
  }
  return true;
}

bool readLayer(Reader &reader, Chunk &chunk) {
  Cursor &cursor = chunk.body;
  // Number and flags take 2 bytes each and the pivot three 4-byte floats, 16 in total.
  if (cursor.left() < 16) return reader.cutOff(chunk, cursor, "the layer header");
  // The layer must be opened before layer() is called, which would otherwise return the previous
  // one, or open an implicit layer that this chunk would then follow.
  reader.startLayer();
  Layer &layer = reader.layer();
  layer.number = cursor.u2();
  layer.flags = cursor.u2();
  for (double &coordinate : layer.pivot) coordinate = cursor.f4();
  if (!readS0(cursor, layer.name)) return reader.cutOff(chunk, cursor, "the layer name");
  // The parent is optional; without it the layer keeps its default. 0xFFFF stands for no parent
  // and is stored as -1.
  if (cursor.left() >= 2) {
    const uint16_t parent = cursor.u2();
    layer.parent = parent == 0xFFFF ? -1 : parent;
  }
  return true;
}

// Appends to the layer, so points of a second PNTS chunk are numbered on from the first. The
// length check up front makes every f4 in the loop safe to call, and the reserve is bounded by
// bytes that are really there.
bool readPoints(Reader &reader, Chunk &chunk) {
  Cursor &cursor = chunk.body;
  if (cursor.left() % 12 != 0) {
    return reader.fail(chunk, "its length " + std::to_string(cursor.left()) +
                                  " is not a whole number of points (12 bytes each)");
  }
  std::vector<Position> &points = reader.layer().points;
  points.reserve(points.size() + cursor.left() / 12);
  while (cursor.left() > 0) {
    const size_t offset = cursor.position;
    Position position;
    for (double &coordinate : position) coordinate = cursor.f4();
    // NaN and infinity are refused here, before the point is stored.
    if (!std::all_of(position.begin(), position.end(), [](double c) { return std::isfinite(c); })) {
      return reader.fail(chunk, "point " + std::to_string(points.size()) + " at offset " +
                                    std::to_string(offset) +
                                    " has a coordinate that is not a finite number");
    }
    points.push_back(position);
  }
  return true;
}

bool outOfRange(Reader &reader, const Chunk &chunk, const std::string &what, uint32_t index,
                size_t limit, const std::string &holder) {
  return reader.fail(chunk, what + " " + std::to_string(index) + " is out of range: " + holder +
                                " holds " + std::to_string(limit));
}

// Reads polygons of one type until the chunk ends. Corners are checked against the points read so
// far, so a POLS chunk ahead of its PNTS fails as out of range.
bool readPolygons(Reader &reader, Chunk &chunk) {
  Cursor &cursor = chunk.body;
  if (cursor.left() < 4) return reader.cutOff(chunk, cursor, "the polygon type");
  const LWID type = cursor.u4();
  Layer &layer = reader.layer();
  // Where this chunk's polygons start in the layer. Messages number polygons from here, as the
  // file does, and PTAG and VMAD indices are shifted by it.
  const uint32_t begin = static_cast<uint32_t>(layer.polygons.size());
  const auto polygonName = [&] { return "polygon " + std::to_string(layer.polygons.size() - begin); };
  std::vector<uint32_t> corners;
  while (cursor.left() > 0) {
    if (cursor.left() < 2) return reader.cutOff(chunk, cursor, polygonName());
    // Masking drops the flag bits: 0x0403 is a polygon of 3 corners. The count is therefore at
    // most 1023, which bounds the resize below.
    const uint32_t count = cursor.u2() & kLwoMaxCorners;
    corners.resize(count);
    for (uint32_t &corner : corners) {
      if (!readVx(cursor, corner)) return reader.cutOff(chunk, cursor, polygonName());
      if (corner >= layer.points.size()) {
        return outOfRange(reader, chunk, polygonName() + " refers to point", corner,
                          layer.points.size(), "the layer");
      }
    }
    // Corner and polygon positions are kept in 32 bits, so growth stops before either total could
    // wrap.
    if (layer.corners.size() + count > UINT32_MAX || layer.polygons.size() >= UINT32_MAX) {
      return reader.fail(chunk, "the layer holds more polygon corners than can be stored");
    }
    // The polygon starts untagged; a later PTAG chunk fills its tags in.
    layer.addPolygon(type, corners.data(), count, kNoTag);
  }
  // Set only once the whole chunk is read, and also for an empty one, which leaves no polygon to
  // refer to.
  reader.setLatestPols(begin, static_cast<uint32_t>(layer.polygons.size() - begin));
  return true;
}

// The polygon of a PTAG or VMAD entry, an index into the most recent POLS chunk.
bool readPolygonIndex(Reader &reader, Chunk &chunk, uint32_t &polygon) {
  if (!readVx(chunk.body, polygon)) return reader.cutOff(chunk, chunk.body, "a polygon index");
  // The check comes before the shift, so an index cannot reach outside the latest chunk. If that
  // chunk holds 20 polygons from position 100, index 5 becomes 105 and index 20 is refused.
  if (polygon >= reader.polsCount()) {
    return outOfRange(reader, chunk, "polygon", polygon, reader.polsCount(),
                      "the layer's last POLS chunk");
  }
  polygon += reader.polsBegin();
  return true;
}

// Any type other than SURF and PART lands in the colour slot, so the caller must have filtered the
// type first.
int32_t &tagSlot(ScenePolygon &polygon, LWID type) {
  if (type == LWPTAG_SURF) return polygon.surfaceTag;
  return type == LWPTAG_PART ? polygon.partTag : polygon.colourTag;
}

// Assigns tags to polygons of the latest POLS chunk. A polygon listed twice keeps the last tag.
bool readPolygonTags(Reader &reader, Chunk &chunk) {
  Cursor &cursor = chunk.body;
  if (cursor.left() < 4) return reader.cutOff(chunk, cursor, "the tag type");
  const LWID type = cursor.u4();
  // Tag types that the scene has no slot for are skipped whole, without checking their entries.
  if (type != LWPTAG_SURF && type != LWPTAG_PART && type != LWPTAG_COLR) return true;
  Layer &layer = reader.layer();
  const size_t tagCount = reader.scene().tags.size();
  while (cursor.left() > 0) {
    uint32_t polygon = 0;
    if (!readPolygonIndex(reader, chunk, polygon)) return false;
    if (cursor.left() < 2) return reader.cutOff(chunk, cursor, "the tag index");
    const uint16_t tag = cursor.u2();
    // The tag list must already be read: a PTAG ahead of TAGS finds a count of 0 and fails.
    if (tag >= tagCount) return outOfRange(reader, chunk, "tag", tag, tagCount, "TAGS");
    tagSlot(layer.polygons[polygon], type) = tag;
  }
  return true;
}

struct MapHeader {
  LWID type = 0;
  int dimension = 0;
  std::string name;
};

bool readMapHeader(Reader &reader, Chunk &chunk, MapHeader &header) {
  Cursor &cursor = chunk.body;
  // The type takes 4 bytes and the dimension 2.
  if (cursor.left() < 6) return reader.cutOff(chunk, cursor, "the map header");
  header.type = cursor.u4();
  header.dimension = cursor.u2();
  if (!readS0(cursor, header.name)) return reader.cutOff(chunk, cursor, "the map name");
  return true;
}

// A map that the layer already holds under this type and name keeps its first dimension. Entries
// of another size must not be written into it, since set is given a bare pointer with no length.
template <typename Map>
bool checkDimension(Reader &reader, const Chunk &chunk, const Map &map, const MapHeader &header) {
  if (map.dimension == header.dimension) return true;
  return reader.fail(chunk, "map \"" + header.name + "\" comes again with dimension " +
                                std::to_string(header.dimension) + " instead of " +
                                std::to_string(map.dimension));
}

bool readPointIndex(Reader &reader, Chunk &chunk, uint32_t &point) {
  if (!readVx(chunk.body, point)) return reader.cutOff(chunk, chunk.body, "a point index");
  const size_t pointCount = reader.layer().points.size();
  if (point >= pointCount) return outOfRange(reader, chunk, "point", point, pointCount, "the layer");
  return true;
}

bool readValues(Chunk &chunk, std::vector<float> &values) {
  // Dividing the bytes left avoids a multiplication, and testing before the first read means a
  // partial entry is never stored.
  if (chunk.body.left() / 4 < values.size()) return false;
  for (float &value : values) value = chunk.body.f4();
  return true;
}

// Room for one entry's values, only once the chunk shows it holds them.
bool makeValueBuffer(Reader &reader, Chunk &chunk, const MapHeader &header,
                     std::vector<float> &values) {
  const size_t dimension = static_cast<size_t>(header.dimension);
  // A dimension can claim up to 65535 floats per entry. A map with no entries at all is accepted,
  // hence the test for bytes left.
  if (chunk.body.left() > 0 && chunk.body.left() / 4 < dimension) {
    return reader.cutOff(chunk, chunk.body, "the map values");
  }
  values.resize(dimension);
  return true;
}

// Reads entries of a point index followed by the map's values. With dimension 0 the buffer stays
// empty and an entry is just its index, so the map only records which points belong to it.
bool readVertexMap(Reader &reader, Chunk &chunk) {
  MapHeader header;
  if (!readMapHeader(reader, chunk, header)) return false;
  VertexMap &map = reader.layer().vertexMap(header.type, header.name, header.dimension);
  std::vector<float> values;
  if (!checkDimension(reader, chunk, map, header) ||
      !makeValueBuffer(reader, chunk, header, values)) {
    return false;
  }
  while (chunk.body.left() > 0) {
    uint32_t point = 0;
    if (!readPointIndex(reader, chunk, point)) return false;
    if (!readValues(chunk, values)) return reader.cutOff(chunk, chunk.body, "the map values");
    map.set(point, values.data());
  }
  return true;
}

// Like readVertexMap, but each entry names a polygon after the point, for values that hold at that
// polygon's corner only. The polygon index is already layer-wide when it reaches set.
bool readDiscontinuousMap(Reader &reader, Chunk &chunk) {
  MapHeader header;
  if (!readMapHeader(reader, chunk, header)) return false;
  DiscontinuousMap &map =
      reader.layer().discontinuousMap(header.type, header.name, header.dimension);
  std::vector<float> values;
  if (!checkDimension(reader, chunk, map, header) ||
      !makeValueBuffer(reader, chunk, header, values)) {
    return false;
  }
  while (chunk.body.left() > 0) {
    uint32_t point = 0, polygon = 0;
    // The order of the two calls is the order in the file; swapping them would read each index as
    // the other.
    if (!readPointIndex(reader, chunk, point) || !readPolygonIndex(reader, chunk, polygon)) {
      return false;
    }
    if (!readValues(chunk, values)) return reader.cutOff(chunk, chunk.body, "the map values");
    map.set(point, polygon, values.data());
  }
  return true;
}

// SURF: name, source, then sub-chunks with U2 lengths; only the base colour is kept.
bool readSurface(Reader &reader, Chunk &chunk) {
  Cursor &cursor = chunk.body;
  std::string name, source;
  // The source name is read only to move past it to the sub-chunks.
  if (!readS0(cursor, name) || !readS0(cursor, source)) {
    return reader.cutOff(chunk, cursor, "the surface name");
  }
  Surface &surface = reader.scene().surface(name);
  while (cursor.left() > 0) {
    if (cursor.left() < 6) return reader.cutOff(chunk, cursor, "a sub-chunk header");
    const size_t headerOffset = cursor.position;
    const LWID id = cursor.u4();
    const size_t length = cursor.u2();
    if (length > cursor.left()) {
      return reader.fail(chunk, "sub-chunk " + chunkName(id) + " at offset " +
                                    std::to_string(headerOffset) + " overruns its surface");
    }
    // A COLR shorter than three floats is ignored and the surface keeps the colour it had. The
    // separate cursor leaves the main one at the start of the sub-chunk, so the skip below works
    // the same for every kind.
    if (id == kIdColr && length >= 12) {
      Cursor colour{cursor.data, cursor.position, cursor.position + 12};
      for (float &component : surface.colour) component = colour.f4();
    }
    // An odd length is followed by a pad byte that the length leaves out: 5 moves on by 6. The
    // minimum allows for that byte missing at the end.
    cursor.position += std::min(length + (length & 1), cursor.left());
  }
  return true;
}

// Chunks of other kinds count as read, so files with extra data still load.
bool readChunk(Reader &reader, Chunk &chunk) {
  switch (chunk.id) {
    case kIdTags: return readTags(reader, chunk);
    case kIdLayr: return readLayer(reader, chunk);
    case kIdPnts: return readPoints(reader, chunk);
    case kIdPols: return readPolygons(reader, chunk);
    case kIdPtag: return readPolygonTags(reader, chunk);
    case kIdVmap: return readVertexMap(reader, chunk);
    case kIdVmad: return readDiscontinuousMap(reader, chunk);
    case kIdSurf: return readSurface(reader, chunk);
    default: return true;
  }
}

// The FORM header: its length must fit the file; bytes after the form are ignored.
bool readFormHeader(Reader &reader, const uint8_t *data, size_t size, Cursor &form) {
  if (size < 12) {
    return reader.fail("too short for an LWO2 file (" + std::to_string(size) + " bytes)");
  }
  Cursor header{data, 0, size};
  if (header.u4() != kIdForm) return reader.fail("not an LWO2 file (it does not start with FORM)");
  const uint32_t length = header.u4();
  const LWID type = header.u4();
  if (type != kIdLwo2) {
    return reader.fail("not an LWO2 file (its form type is " + chunkName(type) + ")");
  }
  // The length counts from after the first 8 bytes and includes the 4-byte form type, so 4 is an
  // empty form. The size check above keeps size - 8 from wrapping.
  if (length < 4 || length > size - 8) {
    return reader.fail("the FORM claims " + std::to_string(length) + " bytes but " +
                       std::to_string(size - 8) + " follow its header: the file is truncated");
  }
  // Starts past the form type: a length of 100 gives a window from 12 to 108.
  form = Cursor{data, 12, size_t{8} + length};
  return true;
}

bool readForm(Reader &reader, const uint8_t *data, size_t size) {
  Cursor form;
  if (!readFormHeader(reader, data, size, form)) return false;
  while (form.left() > 0) {
    Chunk chunk;
    chunk.offset = form.position;
    if (form.left() < 8) {
      return reader.fail("the chunk header at offset " + std::to_string(chunk.offset) +
                         " is cut off by the end of the FORM");
    }
    chunk.id = form.u4();
    const uint32_t length = form.u4();
    if (length > form.left()) {
      return reader.fail("chunk " + chunkName(chunk.id) + " at offset " +
                         std::to_string(chunk.offset) + " overruns its parent (" +
                         std::to_string(length) + " bytes claimed, " +
                         std::to_string(form.left()) + " left)");
    }
    // The reader gets its own window, so it can neither run into the next chunk nor disturb the
    // position here. However much of the body it consumes, the step below goes by the stated
    // length plus its pad byte.
    chunk.body = Cursor{data, form.position, form.position + length};
    if (!readChunk(reader, chunk)) return false;
    form.position += std::min<size_t>(size_t{length} + (length & 1), form.left());
  }
  return true;
}

}  // namespace

// Everything is read into a local scene and moved out only on success, so a failed read leaves the
// caller's scene as it was. Running out of memory is reported as an error like the others rather
// than thrown.
bool readLwo2Bytes(const uint8_t *data, size_t size, const std::string &displayName, Scene &scene,
                   std::string &error) {
  try {
    Scene read;
    Reader reader(displayName, read, error);
    if (!readForm(reader, data, size)) return false;
    // A file without any layer data still yields one empty layer, so a successful read always
    // leaves at least one.
    if (read.layers.empty()) reader.startLayer();
    scene = std::move(read);
    return true;
  } catch (const std::bad_alloc &) {
    error = displayName + ": not enough memory to read the file";
    return false;
  }
}

// Loads the whole file first, since the cursors work on bytes in memory; the path doubles as the
// name in messages.
bool readLwo2File(const std::string &path, Scene &scene, std::string &error) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, bytes, error)) return false;
  return readLwo2Bytes(bytes.data(), bytes.size(), path, scene, error);
}
