#include "xvfb_window.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace swardsmith_e2e {

namespace {

constexpr char kStatusFile[] = "window-status.txt";

bool onPath(const std::string &program) {
  const char *path = std::getenv("PATH");
  std::string directories = path ? path : "";
  size_t start = 0;
  while (start <= directories.size()) {
    const size_t end = std::min(directories.find(':', start), directories.size());
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool xvfbRunAvailable() { return onPath("xvfb-run"); }

int runUnderXvfb(const ScratchDirectory &directory, const std::vector<std::string> &arguments) {
  std::filesystem::remove(directory.path(kStatusFile));
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.root().c_str()) != 0) _exit(127);
    if (!freopen("err.txt", "w", stderr)) _exit(127);
    // The GL driver and the X libraries keep allocations until exit, which
    // the leak checker of a sanitized build would count against the window.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // The window's factory presets are beside it; the user's shelf is the directory's own.
    setenv("XDG_DATA_HOME", directory.path("data").c_str(), 1);
    // Windows opened side by side look for a free display from different
    // numbers, so two seldom race for the same one. The window's own exit
    // status goes to a file: xvfb-run answers 5 in its place when it trips
    // over its own clean-up, which it does now and then on a busy machine.
    const std::string firstDisplay = std::to_string(100 + getpid() % 5000);
    std::vector<std::string> words = {"xvfb-run", "-a", "-n", firstDisplay, "sh", "-c",
                                      "\"$0\" \"$@\"; echo $? > " + std::string(kStatusFile),
                                      SWARDSMITH_EXE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp("xvfb-run", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const std::string windowStatus = readText(directory.path(kStatusFile));
  if (!windowStatus.empty()) return std::stoi(windowStatus);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Picture readPicture(const std::string &path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  picture.width = int(image.width);
  picture.height = int(image.height);
  picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr));
  return picture;
}

}  // namespace swardsmith_e2e
