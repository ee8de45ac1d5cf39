/*
 * Exercises the loading of a module step by step: judging its descriptor, finding a server record
 * by class and name, opening a shared library, and turning activation codes into messages. The
 * descriptor tests work on static tables built here, so they need no library file, while the
 * loader tests feed in paths that fail in different ways. A successful load is tested only where
 * SWARDSMITH_MODULE_PATH is defined at build time.
 */
#include "loader/module_loader.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

ServerTagInfo kTags[] = {{"Swardsmith2", SRVTAG_USERNAME | LANGID_USENGLISH},
                         {"Grass", SRVTAG_BUTTONNAME | LANGID_USENGLISH},
                         {"", 0}};

int activateNothing(int, GlobalFunc *, void *, void *) { return AFUNC_OK; }

// The order matters: the record the tests look for is third, behind one that shares only its name
// and one that shares only its class, so a search that compared just one of the two would stop too
// early. The all-null record ends the list, as the descriptor carries no count.
ServerRecord kServers[] = {
    {"ImageFilterHandler", "Swardsmith2", activateNothing, nullptr},
    {"MeshEditTool", "Other", activateNothing, nullptr},
    {"MeshEditTool", "Swardsmith2", activateNothing, kTags},
    {nullptr, nullptr, nullptr, nullptr},
};

ModuleDescriptor goodDescriptor() {
  return {MOD_SYSSYNC, MOD_SYSVER, MOD_MACHINE, nullptr, nullptr, kServers};
}

TEST(ModuleDescriptor, OnlyATrustworthyDescriptorPasses) {
  EXPECT_EQ(descriptorProblem(goodDescriptor()), "");
  struct Case {
    const char *name;
    void (*spoil)(ModuleDescriptor &);
    const char *problem;
  };
  const Case cases[] = {
      {"sync word", [](ModuleDescriptor &d) { d.sysSync = 0x12345678; }, "wrong sync word 0x12345678"},
      {"version", [](ModuleDescriptor &d) { d.sysVersion = 2; }, "system version 2"},
      {"machine", [](ModuleDescriptor &d) { d.sysMachine = 0x200; }, "machine 0x00000200"},
      {"servers", [](ModuleDescriptor &d) { d.serverDefs = nullptr; }, "no server list"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that exactly one field is wrong at a time.
    ModuleDescriptor d = goodDescriptor();
    c.spoil(d);
    EXPECT_NE(descriptorProblem(d).find(c.problem), std::string::npos) << descriptorProblem(d);
  }
}

TEST(ModuleDescriptor, FindsTheServerByClassAndName) {
  const ModuleDescriptor d = goodDescriptor();
  const ServerRecord *server = findServer(d, kToolClass, kToolServer);
  ASSERT_EQ(server, &kServers[2]);
  EXPECT_EQ(serverUserName(*server), "Swardsmith2");
  EXPECT_EQ(findServer(d, kToolClass, "Missing"), nullptr);
  // Both strings occur in the table, but in different records.
  EXPECT_EQ(findServer(d, "ImageFilterHandler", "Other"), nullptr);
  // The first record has a null tag list, which must read as an empty name.
  EXPECT_EQ(serverUserName(kServers[0]), "");
}

TEST(ModuleLoader, NamesTheFileAndTheProblem) {
  std::string error;
  EXPECT_EQ(loadModule("/nonexistent/swardsmith2.so", error), nullptr);
  EXPECT_NE(error.find("cannot load module /nonexistent/swardsmith2.so"), std::string::npos);

  const auto garbage = std::filesystem::temp_directory_path() / "not-a-module.so";
  std::ofstream(garbage) << "plain text";
  EXPECT_EQ(loadModule(garbage.string(), error), nullptr);
  EXPECT_NE(error.find("cannot load module " + garbage.string()), std::string::npos);
  std::filesystem::remove(garbage);

  // A real shared library that is no module: the C library this test runs on.
  std::string libc;
  // Walks the objects already loaded into this process, so the path found is one the system loader
  // accepts. Returning 0 keeps the walk going.
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        if (std::strstr(info->dlpi_name, "libc.so")) *static_cast<std::string *>(data) = info->dlpi_name;
        return 0;
      },
      &libc);
  ASSERT_FALSE(libc.empty());
  EXPECT_EQ(loadModule(libc, error), nullptr);
  EXPECT_EQ(error, "module " + libc + " has no _mod_descrip; it is not a module for this host");
}

TEST(ModuleLoader, ActivationResultsReadAsProblems) {
  EXPECT_EQ(activationProblem(AFUNC_OK), "");
  EXPECT_EQ(activationProblem(AFUNC_BADVERSION), "refused class version 4 of \"MeshEditTool\"");
  EXPECT_EQ(activationProblem(AFUNC_BADGLOBAL), "did not find a service it needs");
  EXPECT_NE(activationProblem(9).find("answered 9"), std::string::npos);
}

#ifdef SWARDSMITH_MODULE_PATH
TEST(ModuleLoader, LoadsTheGrassModule) {
  std::string error;
  const auto module = loadModule(SWARDSMITH_MODULE_PATH, error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_STREQ(module->server().className, "MeshEditTool");
  EXPECT_EQ(serverUserName(module->server()), "Swardsmith2");
  EXPECT_NE(module->activate(), nullptr);
}
#endif

}  // namespace
