/*
 * Finds the module file, loads it and checks it step by step before any of its functions is called
 * through the descriptor. The order matters: the descriptor must pass its checks before its server
 * list is searched, and the wanted server must be there before startup runs. A failure at any step
 * fills in the error and returns null, and the half-built LoadedModule then releases in its
 * destructor whatever it had acquired.
 */
#include "loader/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// A server list longer than this has lost its end.
constexpr int kMaxServers = 256;
constexpr int kMaxTags = 256;

const char kModuleFile[] = "swardsmith2.so";

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

std::string quoted(const char *text) { return std::string("\"") + text + "\""; }

}  // namespace

std::string descriptorProblem(const ModuleDescriptor &d) {
  // The sync word comes first, because the other fields mean nothing if this is not a descriptor
  // at all.
  if (d.sysSync != MOD_SYSSYNC) {
    return "has the wrong sync word " + hex(d.sysSync) + " (expected " + hex(MOD_SYSSYNC) +
           "); it is not a module for this host";
  }
  if (d.sysVersion != MOD_SYSVER) {
    return "is built for system version " + std::to_string(d.sysVersion) + ", not " +
           std::to_string(MOD_SYSVER);
  }
  if (d.sysMachine != MOD_MACHINE) {
    return "is built for machine " + hex(d.sysMachine) + ", not " + hex(MOD_MACHINE);
  }
  if (!d.serverDefs) return "has no server list";
  // The loop runs up to and including kMaxServers, so a list of 256 servers with its end mark at
  // index 256 still passes.
  for (int i = 0; i <= kMaxServers; ++i) {
    if (!d.serverDefs[i].className) return "";
  }
  return "has a server list without an end";
}

const ServerRecord *findServer(const ModuleDescriptor &d, const char *className, const char *name) {
  if (!d.serverDefs) return nullptr;
  for (int i = 0; i < kMaxServers && d.serverDefs[i].className; ++i) {
    const ServerRecord &s = d.serverDefs[i];
    if (std::strcmp(s.className, className) == 0 && s.name && std::strcmp(s.name, name) == 0) {
      return &s;
    }
  }
  return nullptr;
}

std::string serverUserName(const ServerRecord &server) {
  if (!server.tagInfo) return "";
  // The list ends at a null or an empty string; the count limit stops the search if neither comes.
  for (int i = 0; i < kMaxTags && server.tagInfo[i].string && server.tagInfo[i].string[0]; ++i) {
    // Only the upper 16 bits tell the kind of tag, so the lower 16 may hold anything.
    if ((server.tagInfo[i].tag & 0xFFFF0000u) == SRVTAG_USERNAME) return server.tagInfo[i].string;
  }
  return "";
}

std::unique_ptr<LoadedModule> loadModule(const std::string &path, std::string &error) {
  const std::string name = "module " + path;
  std::unique_ptr<LoadedModule> module(new LoadedModule());
  module->path_ = path;
  // dlopen searches the library path for a name without a slash; a module
  // is always named by its file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves the functions the module needs at once, so a missing one fails here with a
  // message and not in the middle of a run. RTLD_LOCAL keeps its symbols from serving libraries
  // loaded later.
  module->library_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->library_) {
    const char *reason = dlerror();
    error = "cannot load " + name + ": " + (reason ? reason : "unknown reason");
    return nullptr;
  }
  module->descriptor_ = static_cast<const ModuleDescriptor *>(dlsym(module->library_, "_mod_descrip"));
  if (!module->descriptor_) {
    error = name + " has no _mod_descrip; it is not a module for this host";
    return nullptr;
  }
  if (const std::string problem = descriptorProblem(*module->descriptor_); !problem.empty()) {
    error = name + " " + problem;
    return nullptr;
  }
  module->server_ = findServer(*module->descriptor_, kToolClass, kToolServer);
  if (!module->server_ || !module->server_->activate) {
    error = name + " has no server of class " + quoted(kToolClass) + " named " + quoted(kToolServer);
    return nullptr;
  }
  if (module->descriptor_->startup) {
    module->startupToken_ = module->descriptor_->startup();
    // A null token marks a refusal and also keeps the destructor from calling shutdown. A module
    // without a startup function loads with a null token too.
    if (!module->startupToken_) {
      error = name + " refused to start (its startup answered null)";
      return nullptr;
    }
  }
  return module;
}

// Only a module that started is shut down.
LoadedModule::~LoadedModule() {
  // Shutdown has to come before dlclose, since its code and the descriptor both lie in the
  // library.
  if (startupToken_ && descriptor_->shutdown) descriptor_->shutdown(startupToken_);
  if (library_) dlclose(library_);
}

std::string executableDirectory() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return ".";
  std::string exe(buffer, static_cast<size_t>(length));
  const size_t slash = exe.find_last_of('/');
  // "/usr/bin/tool" gives "/usr/bin". A program directly in the root gives an empty string, to
  // which the caller's "/" still adds up to a valid path.
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// The build puts the module beside the program; an installed program finds
// it in the library directory, by the same path from its own directory
// whatever the prefix.
std::string moduleBesideExecutable() {
  const std::string directory = executableDirectory();
  const std::string beside = directory + "/" + kModuleFile;
#ifdef SWARDSMITH_MODULE_FROM_BIN
  const std::string installed = directory + "/" SWARDSMITH_MODULE_FROM_BIN "/" + kModuleFile;
  // The installed path is used only when it exists and the one beside the program does not. If
  // both are absent the path beside the program is returned, and loading then reports that one.
  if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0) return installed;
#endif
  return beside;
}

// Empty means success; the other texts are phrased to follow the name of whatever was activated.
std::string activationProblem(int result) {
  switch (result) {
    case AFUNC_OK: return "";
    case AFUNC_BADVERSION:
      return "refused class version " + std::to_string(LWMESHEDITTOOL_VERSION) + " of " +
             quoted(kToolClass);
    case AFUNC_BADGLOBAL: return "did not find a service it needs";
    default: return "failed to start (activation answered " + std::to_string(result) + ")";
  }
}
