// One small blade worked out in this file from the construction rules alone,
// with plain doubles and no call into the blade or vector code, then compared
// bit for bit with what the skeleton, mesh output and wireframe produce: every
// segment and turn, every host call of the mesh with its positions, UVs and
// weights, and every pen move of the preview. A changed formula, a changed
// order of operations inside one, or a draw taken out of turn shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blade/blade_model.h"
#include "blade/mesh_output.h"
#include "blade/wireframe.h"
#include "settings/grass_settings.h"
#include "support/case_name.h"
#include "support/recording_host.h"

namespace {

constexpr double kPi = 3.1415926535;

// What every case shares. All ranges are open, so every draw is taken.
constexpr double W = 0.05, S = 0.3, SV = 0.25, BV = 0.3, CU = 0.4, CV = 0.2;
constexpr double kAzimuth = 0.7, kHeading = 0.9, kTilt = 0.35, kSpin = -2.2;
constexpr double kMeanArea = 1.2;

struct P {
  double x, y, z;
};

// One blade: its settings, the spot's polygon area, the seed and the raw
// values that seed yields, in the order the blade takes them (curlVar,
// bendVar, then d, j, a, b of every step, then the size factor), and the raw
// value that follows them.
struct Case {
  const char *name;
  int n;
  double length, crook, growPower, bend, dependencePower, area;
  P root;  // at the origin no root coordinate absorbs the last bits of the blade's own shape
  int32_t seed;
  std::vector<int> raw;
  int nextRaw;
  std::vector<bool> wandersAboutX;  // per step, from step 1
  std::vector<bool> risesAgain;     // per step: the direction change counts as 0
};

const Case kCases[] = {
    // Step 1 is long enough to wander about X, step 2 is not; the polygon is
    // larger than the mean.
    {"two_segments_both_wanders",
     2,
     1.6,
     0.3,
     0.8,
     0.2,
     0.6,
     2.3,
     {0.5, 2.0, -1.25},
     90214,
     {32495, 26565, 23826, 2990, 14975, 2958, 6028, 28421, 19312, 19997, 31990},
     4029,
     {true, false},
     {false, false}},
    // Six segments of 4.6: inexact fractions everywhere, a running
    // subtraction that differs from L (N - i) / N, and a curl exponent whose
    // grouping matters. The crook's turn about Z lifts step 1 over the 0.5
    // test and drops steps 2 and 3 below it; step 5 rises after a segment
    // that pointed down. The polygon is small enough for the 0.7 floor.
    {"six_segments_rising_again",
     6,
     4.6,
     1.2,
     1.0,
     0.2,
     0.6,
     0.5,
     {0.0, 0.0, 0.0},
     719,
     {2386,  2575, 20521, 2455,  19466, 17068, 17993, 24727, 20267, 1063,  30581, 27002, 26514, 2305,
      18686, 30168, 23498, 2981, 8564,  20630, 3956,  21565, 3876,  23130, 32236, 22730, 14303},
     19009,
     {true, false, false, false, false, false},
     {false, false, false, false, true, false}},
};

// The three axis rotations, each by the negated angle.
P rotX(P v, double a) {
  return {v.x, v.y * std::cos(a) + v.z * std::sin(a), v.z * std::cos(a) - v.y * std::sin(a)};
}
P rotY(P v, double a) {
  return {v.x * std::cos(a) - v.z * std::sin(a), v.y, v.z * std::cos(a) + v.x * std::sin(a)};
}
P rotZ(P v, double a) {
  return {v.x * std::cos(a) + v.y * std::sin(a), v.y * std::cos(a) - v.x * std::sin(a), v.z};
}

double distance(P a, P b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class HandDraws {
 public:
  explicit HandDraws(const std::vector<int> &raw) : raw_(raw) {}
  double range(double a, double b) {
    return std::fmin(a, b) + (raw_.at(next_++) / 32767.0) * std::fabs(b - a);
  }
  size_t taken() const { return next_; }

 private:
  const std::vector<int> &raw_;
  size_t next_ = 0;
};

P startDirection(double k) {
  return {std::sin(k) * std::cos(kAzimuth), std::cos(k), std::sin(k) * std::sin(kAzimuth)};
}

struct HandBlade {
  std::vector<P> segments;
  std::vector<double> turns;
  double carry = 0;
  std::vector<bool> wandersAboutX, risesAgain;
  double sizeFactor = 0;
  double rootWidth = 0;
};

double widthAt(const Case &c, double t) {
  const double L = c.length;
  const double u = t / L * 10 + 0.001 * L;
  return W * (1 - std::pow(S, u));
}

HandBlade byHand(const Case &c) {
  const int N = c.n;
  const double L = c.length, K = c.crook, G = c.growPower, B = c.bend;
  HandDraws draws(c.raw);
  HandBlade h;
  const double segLen = L / N;
  const P start = startDirection(K);
  h.segments.push_back({segLen * start.x, segLen * start.y, segLen * start.z});
  h.turns.push_back(K);
  double carry = K / 2;
  const double curlVar = draws.range(1 - CV, 1 + CV);
  const double bendVar = draws.range(1 - BV, 1 + BV);
  for (int i = 1; i <= N; ++i) {
    const P prev = h.segments[static_cast<size_t>(i - 1)];
    const double f = (N - i / 2.0) / N + 0.25;
    const double len = segLen * f * draws.range(0.6, 1.0);
    const P pulled{prev.x + 0.0, prev.y + G * segLen / 4, prev.z + 0.0};
    const double l =
        std::sqrt(pulled.x * pulled.x + pulled.y * pulled.y + pulled.z * pulled.z);
    P v{len * (pulled.x / l), len * (pulled.y / l), len * (pulled.z / l)};
    const double m = (1 - CU) * curlVar;
    const double e = i * (m / (N - 1)) - m;
    v = rotZ(v, (B * 100 * bendVar) * std::pow(20.0, e) * kPi / 180);
    const double j = draws.range(0, K);
    v = rotZ(v, j - K / 2);
    const double a = draws.range(0, K) - K / 2;
    const double b = draws.range(0, K) - K / 2;
    h.wandersAboutX.push_back(v.y > 0.5);
    v = v.y > 0.5 ? rotX(v, a) : rotY(v, b);
    double dA = std::atan2(prev.y, prev.x) - std::atan2(v.y, v.x);
    h.risesAgain.push_back(prev.y <= 0 && v.y >= 0);
    if (prev.y <= 0 && v.y >= 0) dA = 0;
    h.turns.push_back(dA / 2 + carry);
    carry = dA / 2;
    h.segments.push_back(v);
  }
  h.carry = carry;
  const double s = draws.range(1 - SV, 1 + SV);
  double r = c.area / kMeanArea;
  if (r < 0.7) r = 0.7;
  h.sizeFactor = s * r * c.dependencePower + s;
  h.rootWidth = widthAt(c, L) * h.sizeFactor;
  EXPECT_EQ(draws.taken(), c.raw.size()) << "the case lists every raw value the blade takes";
  return h;
}

// The ring at the root and after each sweep step, blade-local.
std::vector<std::vector<P>> sweptByHand(const Case &c, const HandBlade &h, std::vector<P> ring) {
  const double L = c.length;
  const double segLen = L / c.n;
  const double s = h.sizeFactor;
  std::vector<std::vector<P>> levels{ring};
  P o{0, 0, 0};
  double t = L;
  double wPrev = h.rootWidth;
  for (int i = 1; i <= c.n; ++i) {
    t = t - segLen;
    const double w = widthAt(c, t) * s;
    const double ratio = w / wPrev;
    wPrev = w;
    const P seg = h.segments[static_cast<size_t>(i - 1)];
    for (P &p : ring) {
      p = {p.x + (o.x - p.x) * (1 - ratio), p.y + (o.y - p.y) * (1 - ratio),
           p.z + (o.z - p.z) * (1 - ratio)};
      const P d = rotZ({p.x - o.x, p.y - o.y, p.z - o.z}, h.turns[static_cast<size_t>(i - 1)]);
      p = {d.x + o.x, d.y + o.y, d.z + o.z};
      p = {p.x + seg.x * s, p.y + seg.y * s, p.z + seg.z * s};
    }
    o = {o.x + seg.x * s, o.y + seg.y * s, o.z + seg.z * s};
    levels.push_back(ring);
  }
  return levels;
}

P toWorld(const Case &c, P p) {
  p = rotY(p, kSpin);
  p = rotZ(p, kTilt);
  p = rotY(p, kHeading);
  return {p.x + c.root.x, p.y + c.root.y, p.z + c.root.z};
}

// "Standard: M" at root half-width w.
std::vector<P> standardOutline(double w) {
  return {{-(w / 6.5), 0, -w}, {-(w / 10), 0, -(w / 8)}, {0, 0, 0}, {-(w / 10), 0, w / 8},
          {-(w / 6.5), 0, w}};
}

std::vector<double> outlineU(const std::vector<P> &p, bool closed) {
  double total = 0;
  for (size_t k = 1; k < p.size(); ++k) total = total + distance(p[k - 1], p[k]);
  if (closed) total = total + distance(p.back(), p.front());
  std::vector<double> u(p.size());
  u[0] = 0;
  for (size_t k = 1; k + 1 < p.size(); ++k) u[k] = distance(p[k - 1], p[k]) / total + u[k - 1];
  const size_t last = p.size() - 1;
  u[last] = closed ? distance(p[last - 1], p[last]) / total + u[last - 1] : 1.0;
  return u;
}

// The recording host prints every number with 17 significant digits, which
// gives back the double exactly.
std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

std::string addPoint(P p) {
  return "addPoint " + number(p.x) + " " + number(p.y) + " " + number(p.z);
}

// Appended, not joined with +: GCC 12 at -O3 wrongly reports -Wrestrict for
// a literal + std::string (GCC bug 105651).
std::string value(int point, const char *map, std::vector<float> values, int polygon = -1) {
  std::string entry = polygon < 0 ? "pntVMap " + std::to_string(point)
                                  : "pntVPMap " + std::to_string(point) + " " +
                                        std::to_string(polygon);
  entry += map;
  for (float v : values) entry.append(" ").append(number(v));
  return entry;
}

std::string face(const std::vector<int> &points) {
  std::string entry = "addFace turf";
  for (int p : points) entry.append(" ").append(std::to_string(p));
  return entry;
}

std::string tag(int polygon) { return "polTag " + std::to_string(polygon) + " COLR Green"; }

// Every host call of the blade, in order: the template test, then level by
// level the points with their UV and weight, the side polygons, and the
// closing polygon. Level i's points have ids 5 i to 5 i + 4; the tip is 5 N.
std::vector<std::string> expectedMeshCalls(const Case &c, const HandBlade &h, bool closed) {
  const int N = c.n;
  const std::vector<P> outline = standardOutline(h.rootWidth);
  const std::vector<std::vector<P>> levels = sweptByHand(c, h, outline);
  const std::vector<double> u = outlineU(outline, closed);
  const char *uvMap = " TXUV blades";
  const char *weightMap = " WGHT SW_thick";
  auto v = [N](int i) { return static_cast<float>(static_cast<double>(i) / N); };
  auto weight = [N](int i) { return static_cast<float>(static_cast<double>(i - 1) / N); };

  std::vector<std::string> calls{"pointCount 2"};
  for (int k = 0; k < 5; ++k) {
    calls.push_back(addPoint(toWorld(c, levels[0][static_cast<size_t>(k)])));
    calls.push_back(value(k, uvMap, {static_cast<float>(u[static_cast<size_t>(k)]), 0.0f}));
    calls.push_back(value(k, weightMap, {0.0f}));
  }
  int polygon = 0;
  for (int i = 1; i <= N; ++i) {
    const int previous = 5 * (i - 1), current = 5 * i;
    if (i < N) {
      for (int k = 0; k < 5; ++k) {
        calls.push_back(
            addPoint(toWorld(c, levels[static_cast<size_t>(i)][static_cast<size_t>(k)])));
        calls.push_back(
            value(current + k, uvMap, {static_cast<float>(u[static_cast<size_t>(k)]), v(i)}));
        calls.push_back(value(current + k, weightMap, {weight(i)}));
      }
      for (int k = 0; k < 4; ++k) {
        calls.push_back(face({current + k, previous + k, previous + k + 1, current + k + 1}));
        calls.push_back(tag(polygon++));
      }
    } else {
      calls.push_back(addPoint(toWorld(c, levels[static_cast<size_t>(i)][0])));
      calls.push_back(value(current, uvMap, {0.5f, 1.0f}));
      calls.push_back(value(current, weightMap, {weight(i)}));
      for (int k = 0; k < 4; ++k) {
        calls.push_back(face({current, previous + k, previous + k + 1}));
        calls.push_back(tag(polygon++));
      }
    }
    if (!closed) continue;
    calls.push_back("pointVSet TXUV blades");
    calls.push_back(i < N ? face({current + 4, previous + 4, previous, current})
                          : face({current, previous + 4, previous}));
    calls.push_back(value(current, uvMap, {1.0f, v(i)}, polygon));
    calls.push_back(value(previous, uvMap, {1.0f, v(i - 1)}, polygon));
    calls.push_back(tag(polygon++));
  }
  return calls;
}

struct PenCall {
  bool draws;  // lineTo, else moveTo
  void *data;
  float position[3];
  int mode;
};

struct PenRecorder {
  LWWireDrawAccess access{};
  std::vector<PenCall> calls;

  PenRecorder() {
    access.data = this;
    access.moveTo = [](void *data, const LWFVector p, int style) {
      static_cast<PenRecorder *>(data)->calls.push_back({false, data, {p[0], p[1], p[2]}, style});
    };
    access.lineTo = [](void *data, const LWFVector p, int system) {
      static_cast<PenRecorder *>(data)->calls.push_back({true, data, {p[0], p[1], p[2]}, system});
    };
  }
};

class BladeReference : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case &c = GetParam();
    random.reseed(c.seed);
    settings = makeDefaultSettings();
    settings.segmentCount = c.n;
    settings.bladeLength = c.length;
    settings.bladeWidth = W;
    settings.bladeShape = S;
    settings.sizeVariation = SV;
    settings.sizeByArea = 1;
    settings.dependencePower = c.dependencePower;
    settings.crook = c.crook;
    settings.growPower = c.growPower;
    settings.bend = c.bend;
    settings.bendVariation = BV;
    settings.curling = CU;
    settings.curlingVariation = CV;
    settings.shapeType = 0;
    std::strcpy(settings.surfaceName, "turf");
    std::strcpy(settings.uvMapName, "blades");

    const P start = startDirection(c.crook);
    spot = OwnedSpot(static_cast<size_t>(c.n) + 1);
    spot->position = {c.root.x, c.root.y, c.root.z};
    spot->heading = kHeading;
    spot->tilt = kTilt;
    spot->spin = kSpin;
    spot->polygonArea = c.area;
    spot->turnCarry = c.crook / 2;
    spot->segments[0] = {start.x, start.y, start.z};
    spot->turns[0] = c.crook;
    hand = byHand(c);
  }

  void expectNoOtherDraws() {
    EXPECT_EQ(random.rawValue(), GetParam().nextRaw) << "the blade took draws of its own";
  }

  GrassSettings settings{};
  RandomSource random;
  OwnedSpot spot;
  HandBlade hand;
};

TEST_P(BladeReference, HandBladeTakesTheIntendedPaths) {
  EXPECT_EQ(hand.wandersAboutX, GetParam().wandersAboutX);
  EXPECT_EQ(hand.risesAgain, GetParam().risesAgain);
}

TEST_P(BladeReference, SkeletonAndSizeFactorMatchExactly) {
  buildBladeSkeleton(settings, *spot, random);
  for (int i = 0; i <= GetParam().n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spot->segments[static_cast<size_t>(i)].x, hand.segments[static_cast<size_t>(i)].x);
    EXPECT_EQ(spot->segments[static_cast<size_t>(i)].y, hand.segments[static_cast<size_t>(i)].y);
    EXPECT_EQ(spot->segments[static_cast<size_t>(i)].z, hand.segments[static_cast<size_t>(i)].z);
    EXPECT_EQ(spot->turns[static_cast<size_t>(i)], hand.turns[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(spot->turnCarry, hand.carry);
  EXPECT_EQ(bladeSizeFactor(settings, *spot, kMeanArea, random), hand.sizeFactor);
  expectNoOtherDraws();
}

// At the widths of every level, where the sweep reads them.
TEST_P(BladeReference, WidthProfileMatchesExactly) {
  const Case &c = GetParam();
  double t = c.length;
  for (int i = 0; i <= c.n; ++i) {
    EXPECT_EQ(bladeWidthAt(t, settings), widthAt(c, t)) << "level " << i;
    t = t - c.length / c.n;
  }
}

TEST_P(BladeReference, MeshCallsMatchExactly) {
  for (const int32_t closed : {0, 1}) {
    SCOPED_TRACE(closed);
    SetUp();
    RecordingHost host;
    settings.closed = closed;
    buildBladeSkeleton(settings, *spot, random);
    ASSERT_TRUE(emitBladeMesh(settings, host.editOp(), *spot, collectBladeTemplate(host.editOp()),
                              kMeanArea, random));
    const std::vector<std::string> expected = expectedMeshCalls(GetParam(), hand, closed == 1);
    ASSERT_EQ(host.trace.size(), expected.size());
    for (size_t c = 0; c < expected.size(); ++c) EXPECT_EQ(host.trace[c], expected[c]) << c;
    expectNoOtherDraws();
  }
}

TEST_P(BladeReference, WireframeMatchesExactly) {
  const double w0 = hand.rootWidth;
  const std::vector<std::vector<P>> levels =
      sweptByHand(GetParam(), hand, {{-(w0 / 6.5), 0, -w0}, {-(w0 / 6.5), 0, w0}});
  PenRecorder pen;
  buildBladeSkeleton(settings, *spot, random);
  drawBladeWireframe(settings, &pen.access, *spot, kMeanArea, random);

  std::vector<PenCall> expected;
  auto add = [&](bool draws, const P &local) {
    const P p = toWorld(GetParam(), local);
    expected.push_back({draws,
                        &pen,
                        {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)},
                        0});
  };
  for (int i = 1; i <= GetParam().n; ++i) {
    add(false, levels[static_cast<size_t>(i - 1)][0]);
    add(true, levels[static_cast<size_t>(i)][0]);
    add(false, levels[static_cast<size_t>(i - 1)][1]);
    add(true, levels[static_cast<size_t>(i)][1]);
    add(false, levels[static_cast<size_t>(i)][1]);
    add(true, levels[static_cast<size_t>(i)][0]);
  }
  ASSERT_EQ(pen.calls.size(), expected.size());
  for (size_t c = 0; c < expected.size(); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(pen.calls[c].draws, expected[c].draws);
    EXPECT_EQ(pen.calls[c].data, expected[c].data);
    EXPECT_EQ(pen.calls[c].mode, 0) << "solid lines in scene coordinates";
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pen.calls[c].position[k], expected[c].position[k]);
  }
  expectNoOtherDraws();
}

INSTANTIATE_TEST_SUITE_P(Blades, BladeReference, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
