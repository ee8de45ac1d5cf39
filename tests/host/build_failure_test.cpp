// A make pass that runs out of memory part way (the host's monitor failing
// at one of its calls stands in for any allocation of the pass): nothing is
// thrown into the host, and the build's returned text tells the host that
// the grass is short of what was asked.
#include <cstring>
#include <new>

#include "grass_tool_fixture.h"

namespace {

enum class FailAt { create, init, step };

struct FailingMonitors {
  static inline const LWMonitorFuncs *hostMonitors = nullptr;
  static inline FailAt failAt = FailAt::step;
  static inline int steps = 0;

  static LWMonitor *create(const char *title, const char *text) {
    if (std::strcmp(text, "Creating grasses....") != 0) return hostMonitors->create(title, text);
    if (failAt == FailAt::create) throw std::bad_alloc();
    return &monitor;
  }
  static void destroy(LWMonitor *m) {
    if (m != &monitor) hostMonitors->destroy(m);
  }
  static void init(void *, unsigned int) {
    if (failAt == FailAt::init) throw std::bad_alloc();
  }
  static int step(void *, unsigned int) {
    if (failAt == FailAt::step && ++steps == 5) throw std::bad_alloc();
    return 0;
  }
  static void done(void *) {}

  static inline LWMonitor monitor{nullptr, init, step, done};
  static inline LWMonitorFuncs funcs{create, destroy};
};

class BuildFailureTest : public GrassToolTest, public ::testing::WithParamInterface<FailAt> {};

TEST_P(BuildFailureTest, AnAllocationFailureMidPassIsReturnedAsAnIncompleteBuild) {
  FailingMonitors::hostMonitors =
      static_cast<const LWMonitorFuncs *>(host.services_.at(LWMONITOR_SERVICE));
  host.offerService(LWMONITOR_SERVICE, &FailingMonitors::funcs);
  FailingMonitors::failAt = GetParam();
  FailingMonitors::steps = 0;
  addThreeQuads();
  ASSERT_EQ(activate(), AFUNC_OK);
  serveBuildRequest();
  record().grassCount = 20;
  pressMakeGrass();
  ASSERT_EQ(test(), LWT_TEST_UPDATE);

  const char *problem = build();

  ASSERT_NE(problem, nullptr);
  EXPECT_NE(std::strstr(problem, "memory"), nullptr) << problem;
  EXPECT_EQ(state().buildRunning, 0);
  EXPECT_EQ(state().densityMaps->editOp, nullptr);
  host.offerService(LWMONITOR_SERVICE, const_cast<LWMonitorFuncs *>(FailingMonitors::hostMonitors));
  end();
  done();
}

INSTANTIATE_TEST_SUITE_P(WhereTheMonitorFails, BuildFailureTest,
                         ::testing::Values(FailAt::create, FailAt::init, FailAt::step));

}  // namespace
