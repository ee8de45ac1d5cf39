#include "ui/line_clip.h"

#include <algorithm>
#include <cmath>

namespace {

// Liang-Barsky on one pair of box edges: narrows [enter, leave], the part of
// the parameter range where start + t * delta lies within [low, high]. The
// differences are taken on halved values so that ends near the largest
// doubles cannot overflow; the halves cancel in the quotient.
bool narrowToSlab(double startHalf, double deltaHalf, double low, double high, double &enter,
                  double &leave) {
  const double lowHalf = low / 2.0;
  const double highHalf = high / 2.0;
  if (deltaHalf == 0.0) return startHalf >= lowHalf && startHalf <= highHalf;
  double tLow = (lowHalf - startHalf) / deltaHalf;
  double tHigh = (highHalf - startHalf) / deltaHalf;
  if (tLow > tHigh) std::swap(tLow, tHigh);
  enter = std::max(enter, tLow);
  leave = std::min(leave, tHigh);
  return enter <= leave;
}

bool inside(double x, double y, const ClipBox &box) {
  return x >= box.minX && x <= box.maxX && y >= box.minY && y <= box.maxY;
}

// A convex combination stays finite for any finite ends, where
// start + t * (end - start) could overflow.
double pointAt(double start, double end, double t) { return start * (1.0 - t) + end * t; }

}  // namespace

bool hasFiniteEnds(const LineEnds &line) {
  return std::isfinite(line.x0) && std::isfinite(line.y0) && std::isfinite(line.x1) &&
         std::isfinite(line.y1);
}

bool clipLineToBox(LineEnds &line, const ClipBox &box) {
  if (!hasFiniteEnds(line) || box.minX > box.maxX || box.minY > box.maxY) return false;
  double enter = 0.0;
  double leave = 1.0;
  const double x0Half = line.x0 / 2.0;
  const double y0Half = line.y0 / 2.0;
  if (!narrowToSlab(x0Half, line.x1 / 2.0 - x0Half, box.minX, box.maxX, enter, leave)) return false;
  if (!narrowToSlab(y0Half, line.y1 / 2.0 - y0Half, box.minY, box.maxY, enter, leave)) return false;
  LineEnds cut = line;
  if (!inside(line.x0, line.y0, box)) {
    cut.x0 = std::clamp(pointAt(line.x0, line.x1, enter), box.minX, box.maxX);
    cut.y0 = std::clamp(pointAt(line.y0, line.y1, enter), box.minY, box.maxY);
  }
  if (!inside(line.x1, line.y1, box)) {
    cut.x1 = std::clamp(pointAt(line.x0, line.x1, leave), box.minX, box.maxX);
    cut.y1 = std::clamp(pointAt(line.y0, line.y1, leave), box.minY, box.maxY);
  }
  line = cut;
  return true;
}
