#include "blade/blade_model.h"

#include <algorithm>
#include <cmath>

namespace {

// The per-blade random factors of the curl, drawn before the first step even
// when there is no bend.
struct CurlFactors {
  double curlVar;
  double bendVar;
};

CurlFactors drawCurlFactors(const GrassSettings &settings, RandomSource &random) {
  CurlFactors factors;
  factors.curlVar =
      random.randomRange(1.0 - settings.curlingVariation, 1.0 + settings.curlingVariation);
  factors.bendVar = random.randomRange(1.0 - settings.bendVariation, 1.0 + settings.bendVariation);
  return factors;
}

// Segments shorten towards the tip: f runs from 1.25 - 0.5/N at i = 1 down to
// 0.75 at i = N, with a random 0.6 to 1 on top.
double segmentLength(int32_t i, int32_t n, double segLen, RandomSource &random) {
  const double f = (n - i / 2.0) / n + 0.25;
  return segLen * f * random.randomRange(0.6, 1.0);
}

// The curl angle grows as 20^e along the blade: e is 0 at i = N - 1, negative
// before it and m at i = N; with curling 1 every segment curls alike.
Vector3D applyCurl(const Vector3D &v, int32_t i, int32_t n, const GrassSettings &settings,
                   const CurlFactors &factors) {
  if (!(settings.bend > 0.0)) return v;
  const double m = (1.0 - settings.curling) * factors.curlVar;
  const double e = i * (m / (n - 1)) - m;
  const double degrees = (settings.bend * 100.0 * factors.bendVar) * std::pow(20.0, e);
  return v.rotateZ(degrees * kSystemPi / 180.0);
}

// Crook: a random turn about Z, then a random wander about X for segments that
// point well upwards (the test is in model units) or about Y for the rest.
// All three draws are taken whichever rotation applies.
Vector3D applyWander(const Vector3D &v, double k, RandomSource &random) {
  const double j = random.randomRange(0.0, k);
  const Vector3D crooked = v.rotateZ(j - k / 2.0);
  const double a = random.randomRange(0.0, k) - k / 2.0;
  const double b = random.randomRange(0.0, k) - k / 2.0;
  return crooked.y > 0.5 ? crooked.rotateX(a) : crooked.rotateY(b);
}

// How far the spine turned in the XY plane from prev to v; a segment that
// rises again after one that did not is taken as no turn.
double directionChange(const Vector3D &prev, const Vector3D &v) {
  if (prev.y <= 0.0 && v.y >= 0.0) return 0.0;
  return std::atan2(prev.y, prev.x) - std::atan2(v.y, v.x);
}

Vector3D grownSegment(const Vector3D &prev, int32_t i, int32_t n, double segLen,
                      const GrassSettings &settings, const CurlFactors &factors,
                      RandomSource &random) {
  const double length = segmentLength(i, n, segLen, random);
  const Vector3D pull{0.0, settings.growPower * segLen / 4.0, 0.0};
  const Vector3D v = prev.sum(pull).normalized().scaled(length);
  return applyWander(applyCurl(v, i, n, settings, factors), settings.crook, random);
}

}  // namespace

void buildBladeSkeleton(const GrassSettings &settings, BladeSpot &spot, RandomSource &random) {
  if (!spot.segments || !spot.turns) return;
  const int32_t n = bladeSegmentCount(settings);
  const double segLen = settings.bladeLength / n;
  spot.segments[0] = spot.segments[0].scaled(segLen);
  const CurlFactors factors = drawCurlFactors(settings, random);
  for (int32_t i = 1; i <= n; ++i) {
    const size_t at = static_cast<size_t>(i);
    const Vector3D prev = spot.segments[at - 1];
    const Vector3D v = grownSegment(prev, i, n, segLen, settings, factors, random);
    // Each ring turn is the mean of this step's and the previous step's change.
    const double halfChange = directionChange(prev, v) / 2.0;
    spot.turns[at] = halfChange + spot.turnCarry;
    spot.turnCarry = halfChange;
    spot.segments[at] = v;
  }
}

double bladeWidthAt(double t, const GrassSettings &settings) {
  const double l = settings.bladeLength;
  const double u = t / l * 10.0 + 0.001 * l;
  return settings.bladeWidth * (1.0 - std::pow(settings.bladeShape, u));
}

double bladeSizeFactor(const GrassSettings &settings, const BladeSpot &spot, double meanArea,
                       RandomSource &random) {
  double s = random.randomRange(1.0 - settings.sizeVariation, 1.0 + settings.sizeVariation);
  if (settings.sizeByArea == 1) {
    // Large polygons have no bound.
    const double r = std::max(spot.polygonArea / meanArea, kSmallPolygonFloor);
    s = s * r * settings.dependencePower + s;
  }
  return s;
}

void advanceRing(Vector3D *ring, int count, Vector3D &centre, double ratio, double turn,
                 const Vector3D &segment, double s) {
  const double c = std::cos(turn);
  const double sn = std::sin(turn);
  const Vector3D move = segment.scaled(s);
  for (int k = 0; k < count; ++k) {
    const Vector3D p = ring[k];
    const Vector3D narrowed = p.sum(centre.difference(p).scaled(1.0 - ratio));
    ring[k] = narrowed.rotateZAboutBy(centre, c, sn).sum(move);
  }
  centre = centre.sum(move);
}

BladeTransform::BladeTransform(const BladeSpot &spot)
    : cosSpin_(std::cos(spot.spin)),
      sinSpin_(std::sin(spot.spin)),
      cosTilt_(std::cos(spot.tilt)),
      sinTilt_(std::sin(spot.tilt)),
      cosHeading_(std::cos(spot.heading)),
      sinHeading_(std::sin(spot.heading)),
      position_(spot.position) {}

Vector3D BladeTransform::toWorld(const Vector3D &p) const {
  return p.rotateYBy(cosSpin_, sinSpin_)
      .rotateZBy(cosTilt_, sinTilt_)
      .rotateYBy(cosHeading_, sinHeading_)
      .sum(position_);
}
