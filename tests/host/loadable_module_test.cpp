// The built module file, loaded as the host loads it: its one exported
// symbol, the descriptor's values, and the tool started and driven through
// the server's activation function. The loaded module keeps its own module
// state, apart from the static library this test program links.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swardsmith/host_services.h"
#include "settings/grass_settings.h"
#include "support/recording_host.h"

namespace {

// The names of every symbol the file's dynamic symbol table defines.
std::vector<std::string> definedDynamicSymbols(const char *path) {
  // A file that cannot be opened yields no characters, so bytes stays empty and the size check
  // below returns an empty list.
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  const auto *header = reinterpret_cast<const Elf64_Ehdr *>(bytes.data());
  // Accepts only 64-bit ELF whose section header table ends inside the file, since the cast after
  // it reads straight from the buffer. With e_shoff 1000 and ten headers of 64 bytes, the file
  // needs at least 1640 bytes.
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 ||
      header->e_shoff + header->e_shnum * sizeof(Elf64_Shdr) > bytes.size()) {
    return names;
  }
  const auto *sections = reinterpret_cast<const Elf64_Shdr *>(bytes.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    // The ordinary symbol table may also list names that dlsym cannot find, so only the dynamic
    // one counts.
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // For a dynamic symbol table, sh_link is the index of the section that holds its names.
    const Elf64_Shdr &strings = sections[sections[i].sh_link];
    const auto *symbols = reinterpret_cast<const Elf64_Sym *>(bytes.data() + sections[i].sh_offset);
    const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (size_t k = 0; k < count; ++k) {
      // Undefined entries are imports the module expects from other libraries. The test also drops
      // entry 0, the reserved null symbol.
      if (symbols[k].st_shndx == SHN_UNDEF) continue;
      // st_name is a byte offset into the string section; the name runs from there to its
      // terminating zero.
      names.emplace_back(bytes.data() + strings.sh_offset + symbols[k].st_name);
    }
  }
  return names;
}

class LoadableModuleTest : public ::testing::Test {
 public:
  void SetUp() override {
    // RTLD_NOW resolves every function at load, so a missing one fails here and not halfway
    // through a test. RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded
    // later.
    handle = dlopen(SWARDSMITH_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    descriptor = static_cast<ModuleDescriptor *>(dlsym(handle, "_mod_descrip"));
    ASSERT_NE(descriptor, nullptr) << dlerror();
    // The service must be on offer before a test activates the server. Its table is zeroed, so a
    // test may find the service but must not call through it.
    host.offerService(LWXPANEL_SERVICE, &panelFuncs);
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT in SetUp failed, so handle can be null. The descriptor and
    // every function pointer taken from it die with this close.
    if (handle) dlclose(handle);
  }

  void *handle = nullptr;
  ModuleDescriptor *descriptor = nullptr;
  RecordingHost host;
  LWXPanelFuncs panelFuncs{};
};

}  // namespace

// Comparing whole vectors makes an extra export fail as surely as a missing one, and so does a
// file the reader rejects, because that gives an empty list.
TEST(LoadableModuleFile, ExportsOnlyTheDescriptor) {
  EXPECT_EQ(definedDynamicSymbols(SWARDSMITH_MODULE_PATH),
            std::vector<std::string>{"_mod_descrip"});
}

TEST_F(LoadableModuleTest, TheDescriptorCarriesTheToolServerAndItsTags) {
  EXPECT_EQ(descriptor->sysSync, 0x04121994u);
  EXPECT_EQ(descriptor->sysVersion, 3u);
  EXPECT_EQ(descriptor->sysMachine, 0x300u);
  ASSERT_NE(descriptor->startup, nullptr);
  ASSERT_NE(descriptor->shutdown, nullptr);
  void *token = descriptor->startup();
  EXPECT_EQ(token, reinterpret_cast<void *>(4));
  descriptor->shutdown(token);

  const ServerRecord *servers = descriptor->serverDefs;
  ASSERT_NE(servers, nullptr);
  EXPECT_STREQ(servers[0].className, "MeshEditTool");
  EXPECT_STREQ(servers[0].name, "Swardsmith2");
  EXPECT_NE(servers[0].activate, nullptr);
  // The second record must be null in these four fields, which ends the list after one server.
  EXPECT_EQ(servers[1].className, nullptr);
  EXPECT_EQ(servers[1].name, nullptr);
  EXPECT_EQ(servers[1].activate, nullptr);
  EXPECT_EQ(servers[1].tagInfo, nullptr);

  struct Tag {
    const char *string;
    uint32_t tag;
  };
  // The final pair is the end mark and is compared like the rest: a sixth tag added in the module
  // would sit in its place and fail.
  const Tag expected[] = {{"Swardsmith2", 0x00409}, {"Grass", 0x10409},
                          {"create/elements", 0x30000}, {"create", 0x20000},
                          {"pol", 0x50000},           {"", 0}};
  const ServerTagInfo *tags = servers[0].tagInfo;
  ASSERT_NE(tags, nullptr);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    // The end mark is an empty string, not a null pointer. A null stops the test before it reads
    // further along the array.
    ASSERT_NE(tags[i].string, nullptr);
    EXPECT_STREQ(tags[i].string, expected[i].string);
    EXPECT_EQ(tags[i].tag, expected[i].tag);
  }
}

TEST_F(LoadableModuleTest, TheToolStartsAndBuildsThroughTheServer) {
  const int a = host.addScenePoint(0, 0, 0), b = host.addScenePoint(0, 0, 1);
  const int c = host.addScenePoint(1, 0, 1), d = host.addScenePoint(1, 0, 0);
  host.addScenePolygon({a, b, c, d});
  const ServerRecord &server = descriptor->serverDefs[0];
  LWToolFuncs tool{};
  // Activation fills this struct and the tool table it points to; instance starts null so the
  // later check proves it was set.
  LWMeshEditTool local{nullptr, &tool, nullptr, nullptr, nullptr};

  // Version 3 must be refused and version 4 accepted, with the same struct passed to both calls.
  EXPECT_EQ(server.activate(3, RecordingHost::globalFunc(), &local, nullptr), AFUNC_BADVERSION);
  ASSERT_EQ(server.activate(4, RecordingHost::globalFunc(), &local, nullptr), AFUNC_OK);
  ASSERT_NE(local.instance, nullptr);
  // The slots have different function types, so each is cast to a plain pointer to fit one list.
  for (const void *slot : {(const void *)tool.done, (const void *)tool.draw,
                           (const void *)tool.help, (const void *)tool.dirty,
                           (const void *)tool.count, (const void *)tool.handle,
                           (const void *)tool.start, (const void *)tool.event,
                           (const void *)tool.panel, (const void *)local.test,
                           (const void *)local.build, (const void *)local.end}) {
    EXPECT_NE(slot, nullptr);
  }
  EXPECT_EQ(tool.adjust, tool.handle);
  EXPECT_EQ(tool.down, nullptr);
  EXPECT_STREQ(tool.help(local.instance, nullptr), "Swardsmith2");

  // The capture pass, then the preview over the captured quad.
  EXPECT_EQ(local.test(local.instance), LWT_TEST_UPDATE);
  EXPECT_EQ(local.build(local.instance, host.editOp()), nullptr);
  EXPECT_EQ(local.test(local.instance), LWT_TEST_NOTHING);
  EXPECT_TRUE(host.addedPoints.empty());
  tool.draw(local.instance, host.wireAccess());
  EXPECT_FALSE(host.lines.empty());

  // The record the module handed over is the settings record: asking for
  // grass through it as the "Make grass" button does.
  auto *record = static_cast<GrassSettings *>(local.instance);
  // Reading the instance this way relies on the module and this test being built with the same
  // GrassSettings layout.
  EXPECT_EQ(record->grassCount, 100);
  record->grassCount = 5;
  record->makeRequested = 1;
  record->testCode = LWT_TEST_UPDATE;
  EXPECT_EQ(local.build(local.instance, host.editOp()), nullptr);
  EXPECT_FALSE(host.addedPolygons.empty());
  EXPECT_EQ(local.test(local.instance), LWT_TEST_NOTHING);

  tool.event(local.instance, LWT_EVENT_DROP);
  EXPECT_EQ(local.test(local.instance), LWT_TEST_REJECT);
  local.end(local.instance, 0);
  tool.done(local.instance);
}
