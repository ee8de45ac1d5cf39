/*
 * Checks the pop-up names and the linked list that createDensityMapList builds together from the
 * host's weight maps. Each test sets the names on the recording host first, then fetches the
 * object service and creates the list from it. Pop-up entry k and list node k stand for the same
 * map, because entry 0 is "none" and nodes count from 1.
 */
#include "host/density_map_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/module_state.h"
#include "support/recording_host.h"

namespace {

const LWObjectFuncs &objectService() {
  return *static_cast<const LWObjectFuncs *>(RecordingHost::globalFunc()(LWOBJECTFUNCS_SERVICE, 0));
}

std::vector<std::string> popUpEntries(const DensityMapChoices &choices) {
  std::vector<std::string> entries;
  // The array carries no count; a null entry ends it.
  for (int i = 0; choices.names[i]; ++i) entries.push_back(choices.names[i]);
  return entries;
}

class DensityMaps : public ::testing::Test {
 protected:
  // The module state is global and would otherwise carry over from the test before.
  void SetUp() override { resetModuleState(); }
  RecordingHost host;
};

TEST_F(DensityMaps, ThreeWeightMapsInTheHostsOrder) {
  host.setWeightMapNames({"Moss", "Path", "Edge"});
  const DensityMapChoices choices = createDensityMapList(objectService());
  EXPECT_EQ(popUpEntries(choices), (std::vector<std::string>{"none", "Moss", "Path", "Edge"}));
  EXPECT_EQ(choices.names[4], nullptr);
  // The names are the host's texts, not copies.
  EXPECT_EQ(choices.names[1], host.weightMapNames[0].c_str());

  const DensityMapList &list = *choices.list;
  ASSERT_NE(list.nodeAt(2), nullptr);
  EXPECT_STREQ(list.nodeAt(2)->name, "Path");
  EXPECT_STREQ(list.nodeAt(1)->name, "Moss");
  EXPECT_STREQ(list.nodeAt(3)->name, "Edge");
  // With three maps only 1 to 3 are positions: 0 is "none", and 4 is already past the end.
  for (int k : {0, -1, 4, 5}) EXPECT_EQ(list.nodeAt(k), nullptr) << k;
  EXPECT_EQ(list.editOp, nullptr);
}

TEST_F(DensityMaps, NoWeightMapsOffersOnlyNone) {
  const DensityMapChoices choices = createDensityMapList(objectService());
  EXPECT_EQ(popUpEntries(choices), (std::vector<std::string>{"none"}));
  EXPECT_EQ(choices.list->head, nullptr);
  EXPECT_EQ(choices.list->nodeAt(1), nullptr);
}

TEST_F(DensityMaps, AttachAndReleaseLeaveAnEmptyList) {
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) names.push_back("map" + std::to_string(i));
  host.setWeightMapNames(names);
  DensityMapChoices choices = createDensityMapList(objectService());
  choices.list->attach(host.editOp());
  EXPECT_EQ(choices.list->editOp, host.editOp());
  // Node 100000 is the last one and holds index 99999, since nodes count from 1 and the names from
  // 0.
  EXPECT_STREQ(choices.list->nodeAt(100000)->name, "map99999");
  choices.list->releaseNodes();
  EXPECT_EQ(choices.list->head, nullptr);
  EXPECT_EQ(choices.list->nodeAt(1), nullptr);
}

}  // namespace
