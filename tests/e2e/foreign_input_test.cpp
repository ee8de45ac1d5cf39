// Inputs a hostile or careless user hands the command line: special files in
// place of the input, the background or a preset, and files whose content
// the importer must not be trusted with. Each ends as an error naming the
// file, exit 1 and nothing written, and none waits or grows without end.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "swardsmith_runner.h"

namespace {

const char *const kGroundObj = "v 0 0 0\nv 4 0 0\nv 4 0 -4\nv 0 0 -4\nf 1 2 3 4\n";

// Runs swardsmith; one that is still running after a minute is killed, and
// the status then says so.
CommandResult runBounded(const ScratchDirectory &directory, const std::vector<std::string> &arguments) {
  const pid_t child = startSwardsmith(directory, arguments);
  auto waiting = std::async(std::launch::async, [&] { return waitForSwardsmith(directory, child); });
  if (waiting.wait_for(std::chrono::seconds(60)) != std::future_status::ready) kill(child, SIGKILL);
  return waiting.get();
}

TEST(ForeignInput, SpecialFilesAndUntrustworthyContentAreRefusedNamingTheFile) {
  ScratchDirectory dir;
  writeText(dir.path("ground.obj"), kGroundObj);
  ASSERT_EQ(mkfifo(dir.path("fifo.obj").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.path("fifo.lwo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.path("fifo.preset").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.path("zero.gltf").c_str()), 0);
  writeText(dir.path("secret.bin"), std::string(44, '\0'));
  std::filesystem::create_directory(dir.path("scene"));
  writeText(dir.path("scene/escape.gltf"),
            R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../secret.bin","byteLength":44}]})");
  writeText(dir.path("cut.ply"),
            "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
            "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
            "end_header\n0 0 0\n1 0 0\n");

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"grow", "fifo.obj"}, "fifo.obj: a FIFO, not a regular file"},
      {{"grow", "ground.obj", "--background", "fifo.lwo"}, "fifo.lwo: a FIFO, not a regular file"},
      {{"grow", "ground.obj", "--preset", "./fifo.preset"}, "fifo.preset: a FIFO, not a regular file"},
      {{"grow", "zero.gltf"}, "zero.gltf: a device, not a regular file"},
      {{"grow", "scene/escape.gltf"}, "scene/escape.gltf: buffer 0 refers to \"../secret.bin\""},
      {{"grow", "cut.ply"}, "cut.ply: the header announces 3 vertex elements"},
  };
  for (const Case &testCase : cases) {
    std::vector<std::string> arguments = testCase.arguments;
    arguments.insert(arguments.end(), {"-o", "out.lwo"});
    SCOPED_TRACE(arguments[1] + " " + (arguments.size() > 4 ? arguments[3] : ""));
    const CommandResult result = runBounded(dir, arguments);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(testCase.message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.lwo")));
  }
}

}  // namespace
