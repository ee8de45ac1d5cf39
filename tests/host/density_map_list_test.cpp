/*
 * Checks the list of weight maps made from the host's object service: a null-ended array of names
 * for a pop-up, and a list that answers for the same indices. "none" takes index 0, so the maps
 * count from 1. Each test names the host's maps before it creates the list.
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

// Reads up to the null that ends the array; without that null the loop would run past the end.
std::vector<std::string> popUpEntries(const DensityMapChoices &choices) {
  std::vector<std::string> entries;
  for (int i = 0; choices.names[static_cast<size_t>(i)]; ++i)
    entries.push_back(choices.names[static_cast<size_t>(i)]);
  return entries;
}

class DensityMaps : public ::testing::Test {
 protected:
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
  ASSERT_NE(list.nameAt(2), nullptr);
  EXPECT_STREQ(list.nameAt(2), "Path");
  EXPECT_STREQ(list.nameAt(1), "Moss");
  EXPECT_STREQ(list.nameAt(3), "Edge");
  // With three maps only 1 to 3 name one. 0 is the "none" entry, and 4 and 5 lie past the end.
  for (int k : {0, -1, 4, 5}) EXPECT_EQ(list.nameAt(k), nullptr) << k;
  EXPECT_EQ(list.editOp, nullptr);
}

TEST_F(DensityMaps, NoWeightMapsOffersOnlyNone) {
  const DensityMapChoices choices = createDensityMapList(objectService());
  EXPECT_EQ(popUpEntries(choices), (std::vector<std::string>{"none"}));
  EXPECT_TRUE(choices.list->empty());
  EXPECT_EQ(choices.list->nameAt(1), nullptr);
}

TEST_F(DensityMaps, AttachKeepsTheOperationOfAHundredThousandMaps) {
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) names.push_back("map" + std::to_string(i));
  host.setWeightMapNames(names);
  DensityMapChoices choices = createDensityMapList(objectService());
  choices.list->attach(host.editOp());
  EXPECT_EQ(choices.list->editOp, host.editOp());
  // The maps are numbered from 0 and the list from 1, so entry 100000 is map99999.
  EXPECT_STREQ(choices.list->nameAt(100000), "map99999");
  EXPECT_EQ(choices.list->nameAt(100001), nullptr);
}

}  // namespace
