// Every test program, fuzzer and benchmark runs in folders of its own. Before any static
// object is built (the application object makes the player's temporary folder and its
// Windows and system folders while it is constructed), the temporary, home, data,
// configuration, cache, state and runtime folders are pointed into one fresh private
// folder under the system temporary folder. The folder and everything in it is removed
// when the program exits; programs it starts inherit the folders.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

namespace {

TempDir* g_pRunFolder = nullptr;
pid_t g_nRunFolderOwner = 0;

void RemoveRunFolder() {
  // A forked child that exits leaves the folder to the process that made it.
  if (getpid() != g_nRunFolderOwner) return;
  delete g_pRunFolder;
  g_pRunFolder = nullptr;
}

// Priority 101 runs before every constructor without a priority, in whatever file.
// Only C functions are used for reports here: the standard streams may not exist yet.
__attribute__((constructor(101))) void MakeRunFolders() {
  try {
    g_pRunFolder = new TempDir;
  } catch (const std::exception& e) {  // no usable system temporary folder
    std::fprintf(stderr, "cannot make a private folder for this test run: %s\n", e.what());
    std::abort();
  }
  if (g_pRunFolder->path().empty()) {
    std::fprintf(stderr, "cannot make a private folder for this test run\n");
    std::abort();
  }
  g_nRunFolderOwner = getpid();
  std::atexit(RemoveRunFolder);
  const struct {
    const char* variable;
    const char* folder;
  } folders[] = {
      {"TMPDIR", "tmp"},           {"TEST_TMPDIR", "tmp"},        {"HOME", "home"},
      {"XDG_DATA_HOME", "data"},   {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
      {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"},
  };
  for (const auto& f : folders) {
    const std::string path = *g_pRunFolder / f.folder;
    if (mkdir(path.c_str(), 0700) != 0 && access(path.c_str(), F_OK) != 0) {
      std::fprintf(stderr, "cannot make %s\n", path.c_str());
      std::abort();
    }
    setenv(f.variable, path.c_str(), 1);
  }
  // Settings GTK keeps (the file chooser's, for one) stay in memory: none reach the
  // user's settings, and no settings daemon is started for them.
  setenv("GSETTINGS_BACKEND", "memory", 1);
}

}  // namespace

}  // namespace testsupport
