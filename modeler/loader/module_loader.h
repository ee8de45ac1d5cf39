// Loading the grass module: the shared library is opened, its descriptor
// `_mod_descrip` checked (sync word, system version, machine), its startup
// run, and the tool's server looked up. Every failure is a message that
// names the module file and what is wrong with it.
#pragma once

#include <memory>
#include <string>

#include "swardsmith/host_services.h"

inline constexpr char kToolClass[] = "MeshEditTool";
inline constexpr char kToolServer[] = "Swardsmith2";

class LoadedModule {
 public:
  LoadedModule(const LoadedModule &) = delete;
  LoadedModule &operator=(const LoadedModule &) = delete;
  // Runs the module's shutdown and closes the library.
  ~LoadedModule();

  const std::string &path() const { return path_; }
  const ModuleDescriptor &descriptor() const { return *descriptor_; }
  const ServerRecord &server() const { return *server_; }
  ActivateFunc *activate() const { return server_->activate; }

 private:
  friend std::unique_ptr<LoadedModule> loadModule(const std::string &, std::string &);
  LoadedModule() = default;

  std::string path_;
  void *library_ = nullptr;
  const ModuleDescriptor *descriptor_ = nullptr;
  void *startupToken_ = nullptr;
  const ServerRecord *server_ = nullptr;
};

// On failure null, with error reading "module PATH ...".
std::unique_ptr<LoadedModule> loadModule(const std::string &path, std::string &error);

// Why a descriptor cannot be trusted ("" when it can): its sync word,
// version and machine, and a server list that ends.
std::string descriptorProblem(const ModuleDescriptor &descriptor);
// The server of that class and name, or null.
const ServerRecord *findServer(const ModuleDescriptor &descriptor, const char *className,
                               const char *name);
// The user name of a server from its tag list, or "" when it has none.
std::string serverUserName(const ServerRecord &server);

// The directory of the running executable.
std::string executableDirectory();
// swardsmith2.so in the directory of the running executable, or where the
// install puts it when it is not there.
std::string moduleBesideExecutable();
// "module refused class version 4", ... for an activation result.
std::string activationProblem(int result);
