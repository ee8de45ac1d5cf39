// How a file's coordinates relate to the scene's: handedness, up axis and
// unit, and the conversions made where a file is read or written.
//
// A scene keeps the frame of the file it came from: an OBJ ground's
// coordinates and corner order stay as the file wrote them, so a same-handed
// path (LWO2 to LWO2, OBJ to OBJ, OBJ to glTF) changes nothing. Only where the
// input's and the output's handedness differ is the scene mirrored on its way
// out. Up axis and unit are made Y up and metres as the file is read.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "scene/scene.h"

// LWO2 and the host's own scenes are left-handed; OBJ, glTF and the formats
// the importer reads are right-handed.
enum class Handedness { left, right };
inline constexpr Handedness kHostHandedness = Handedness::left;

enum class UpAxis { y, z };

// The --up choice as every face offers it (its help comes with the format
// table, upAxisHelp()).
struct UpAxisName {
  const char *name;
  UpAxis axis;
};
inline constexpr UpAxisName kUpAxisNames[] = {{"y", UpAxis::y}, {"z", UpAxis::z}};

// The file's axis (0, 1 or 2) and sign (+1 or -1) that one scene axis takes.
struct FrameAxis {
  int index = 0;
  int sign = 1;
};

// Where the scene's x (right), y (up) and z (front) come from in the file.
struct AxisFrame {
  FrameAxis right{0, 1};
  FrameAxis up{1, 1};
  FrameAxis front{2, 1};
};

// The frame of a Z-up file (x right, y away from the viewer, z up).
inline constexpr AxisFrame kZUpFrame{{0, 1}, {2, 1}, {1, -1}};

// What a file states about its own frame (an FBX file's global settings).
struct StatedFrame {
  std::optional<double> metresPerUnit;
  std::optional<AxisFrame> axes;
};

// Negates z of every point, pivot and position map, and reverses the corner
// order of every face and patch so that each keeps its visible side. Curves
// keep their direction. Doing it twice gives the scene back exactly.
void mirrorHandedness(Scene &scene);

// Moves every point and pivot from the file's frame into Y up, x right,
// z front; a frame that mirrors reverses faces and patches as above.
void reorient(Scene &scene, const AxisFrame &frame);

// Multiplies every coordinate (points, pivots, position maps) by factor.
void scaleScene(Scene &scene, double factor);

struct Bounds {
  Position min{0, 0, 0};
  Position max{0, 0, 0};
  bool empty = true;
};
Bounds layerBounds(const Layer &layer);

// How many of the layer's selected faces face sideways (their normal nearer
// the horizontal than the vertical), how many selected faces it has, and
// their areas. The areas decide: a ground's own faces outweigh thin blades
// standing on it, however many there are.
struct FacingCount {
  size_t sideways = 0;
  size_t selected = 0;
  double sidewaysArea = 0;
  double selectedArea = 0;
};
FacingCount countSidewaysFaces(const Layer &layer);

// A warning naming the file when most of the selected faces' area faces
// sideways, as a Z-up ground read as Y up does, with what to do about it
// for the file's format (--up z, or the export where --up does not apply);
// "" otherwise.
std::string sidewaysWarning(const Layer &layer, const std::string &fileName);
