// The MCI service on GStreamer. A device is a playbin on the file:// address of the
// element's Unix path (never a pipeline description: no text of a command reaches one).
// MIDI files play through GStreamer's MIDI parser and FluidSynth decoder with a General
// MIDI sound font from the system's sound-font folder. Pictures go to the device's
// window (MciVideoWindow), sound to the output chosen here; when the system's output
// cannot be had, a device plays silently on the clock instead. A file that no decoder
// takes does not open. Devices close when the service goes.
#pragma once

#include <string>

#include "platform/services/Mci.h"

namespace platform {

class GStreamerMci : public MciService {
 public:
  enum class AudioOutput {
    System,        // the system's sound output
    Synchronised,  // nowhere, in real time (runs without a display, tests)
    WavFiles,      // a WAV file per device in a folder, as fast as it decodes (tests)
  };

  // With WavFiles, device n (counted from 1 in the order opened) writes
  // `wavFolder`/mci-n.wav.
  explicit GStreamerMci(AudioOutput output, std::string wavFolder = std::string());
  ~GStreamerMci() override;

  // Whether GStreamer can be started; without it every open fails.
  static bool Available();
  // The General MIDI sound font devices use, or "" when the system has none.
  static std::string SoundFont();

 protected:
  std::unique_ptr<MciDevice> OpenDevice(const MciOpenRequest& request, MCIERROR* error) override;

 private:
  AudioOutput m_output;
  std::string m_wavFolder;
  unsigned m_nOpened = 0;
};

}  // namespace platform
