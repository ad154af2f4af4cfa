// What the fuzz targets share: their seed files and their start.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"

namespace fuzzsupport {

// Writes one seed file into the folder.
inline void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The common start of a target: with ZVR_FUZZ_WRITE_SEEDS set to a folder, the target
// writes its seeds there and ends. Otherwise boxes with no queued answer are closed, which
// is expected under fuzzing and no fault.
inline void StartTarget(void (*writeSeeds)(const std::string& folder)) {
  if (const char* folder = std::getenv("ZVR_FUZZ_WRITE_SEEDS")) {
    writeSeeds(folder);
    std::exit(0);
  }
  platform::headless::SetFailureHandler([](const std::string&) {});
}

}  // namespace fuzzsupport
