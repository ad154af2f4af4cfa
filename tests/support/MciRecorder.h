// The strings the MCI service got while it lives: the headless service that tests run
// with, emptied at the start and at the end.
#pragma once

#include <string>
#include <vector>

#include "platform/services/HeadlessMci.h"

namespace testsupport {

class MciRecorder {
 public:
  MciRecorder() { platform::DefaultMci().Reset(); }
  ~MciRecorder() { platform::DefaultMci().Reset(); }
  MciRecorder(const MciRecorder&) = delete;
  MciRecorder& operator=(const MciRecorder&) = delete;

  // The command strings sent since the last Clear, in order.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& r : platform::DefaultMci().m_sent) out.push_back(r.command);
    return out;
  }
  void Clear() { platform::DefaultMci().m_sent.clear(); }
};

}  // namespace testsupport
