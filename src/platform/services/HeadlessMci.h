// The MCI service of tests and of every run without a real one: devices that play on
// the platform's clock (the virtual clock when headless) and make no sound, with a
// record of every string sent. A device's length is the one set for its file, else
// m_nDefaultLength; an empty file cannot be opened (MCIERR_INVALID_FILE), as a file
// that no decoder takes. Devices of the video types whose file does not end in an audio
// extension have a picture of m_videoSize at m_dFrameRate. "play ... wait" returns at
// once with the device at the end of its range, since nothing can make the clock move.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services/Mci.h"

namespace platform {

class HeadlessMci : public MciService {
 public:
  struct Record {
    std::string command;
    MCIERROR error;
    std::string answer;
  };

  ~HeadlessMci() override;

  // Closes every device, forgets the record and the settings below.
  void Reset();

  std::vector<Record> m_sent;
  std::map<std::string, uint64_t> m_lengths;  // by the file's Unix path
  uint64_t m_nDefaultLength = 10000;
  SIZE m_videoSize{320, 240};
  double m_dFrameRate = 25.0;

 protected:
  std::unique_ptr<MciDevice> OpenDevice(const MciOpenRequest& request, MCIERROR* error) override;
  void Sent(const std::string& command, MCIERROR error, const std::string& answer) override;
};

// The service CurrentMci gives while none is installed; the headless platform's reset
// resets it.
HeadlessMci& DefaultMci();

}  // namespace platform
