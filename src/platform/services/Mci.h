// The MCI service behind mciSendString: an interpreter of MCI command strings over
// media devices that an engine opens. The interpreter is the same for every engine: it
// reads the command, keeps the open devices by alias with their time formats and video
// windows, and writes the answers. An engine only plays: GStreamer in the player
// (GStreamerMci.h), a fake on the platform's clock that records every string by default
// (HeadlessMci.h).
//
// The strings taken (keywords in any case, a name with blanks in double quotes):
//   open ELEMENT [type waveaudio|sequencer|mpegvideo|avivideo] [alias NAME]
//        [style child|popup|overlapped] [parent HWND] [shareable] [wait] [notify]
//     ELEMENT may also be written "TYPE!ELEMENT"; without a type the extension chooses.
//     Unquoted, the element runs up to the first keyword, blanks included.
//   close NAME|all
//   play NAME [from T] [to T] [repeat] [wait] [notify] [fullscreen] [window]
//   pause NAME, resume NAME, stop NAME|all
//   seek NAME to T|start|end
//   status NAME mode|position|length|ready|time format|volume|media present|
//               number of tracks|current track|window handle
//   set NAME time format milliseconds|ms|frames, set NAME audio all on|off
//   setaudio NAME volume to N (0 to 1000), setaudio NAME on|off
//   put NAME window|destination [at X Y WIDTH HEIGHT]
//   window NAME state hide|show|minimize|restore|maximize, window NAME handle HWND|default
// Anything else fails with an empty answer. Times T are in the device's time format:
// milliseconds, or frames (the default of avivideo devices). Modes answer "playing",
// "paused", "stopped" or "not ready".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Mci.h"
#include "platform/win32/Types.h"

namespace platform {

class MciVideoWindow;

enum class MciDeviceType { WaveAudio, Sequencer, MpegVideo, AviVideo };

// What an open command asks of an engine.
struct MciOpenRequest {
  std::string element;   // as written (a Windows path)
  std::string unixPath;  // the regular file it names
  MciDeviceType type = MciDeviceType::MpegVideo;
};

// One open medium. Times are milliseconds. Every call comes from the thread that sends
// the strings.
class MciDevice {
 public:
  enum class Mode { NotReady, Stopped, Playing, Paused };

  virtual ~MciDevice() = default;

  virtual Mode GetMode() = 0;
  virtual uint64_t Length() = 0;
  virtual uint64_t Position() = 0;
  // Frames per second of the picture; 0 without one.
  virtual double FrameRate() = 0;
  // Whether the medium has a picture, and its size.
  virtual bool HasVideo() = 0;
  virtual SIZE VideoSize() = 0;

  // Plays from `from` (else from the current position) up to `to` (else the end); with
  // `repeat` over and over, until stopped. Both are within the length, from <= to.
  virtual bool Play(std::optional<uint64_t> from, std::optional<uint64_t> to, bool repeat) = 0;
  // Returns when a play without repeat has ended (or was stopped).
  virtual void WaitForEnd() = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  // Stops where it is; Seek stops and moves to a time within the length.
  virtual bool Stop() = 0;
  virtual bool Seek(uint64_t position) = 0;
  // 0 (silent) to 1000 (full).
  virtual void SetVolume(int volume) = 0;
  virtual void SetMute(bool mute) = 0;
  // Where the pictures go; null takes them away. The window outlives the device's use.
  virtual void SetVideoWindow(MciVideoWindow* window) = 0;
};

// The interpreter and the devices it has open.
class MciService {
 public:
  MciService();
  virtual ~MciService();
  MciService(const MciService&) = delete;
  MciService& operator=(const MciService&) = delete;

  // Runs one command string. `answer` gets the answer text (empty on failure).
  MCIERROR Send(const std::string& command, std::string* answer);
  // Closes every device (as "close all").
  void CloseAll();
  size_t OpenCount() const { return m_devices.size(); }
  // The video window of an open alias, or null.
  HWND VideoWindow(const std::string& alias) const;

  // How many devices may be open at once; an open beyond fails.
  static constexpr size_t kMaxOpenDevices = 128;

 protected:
  // Opens the medium of a request; null with `error` set when it cannot be played.
  virtual std::unique_ptr<MciDevice> OpenDevice(const MciOpenRequest& request, MCIERROR* error) = 0;
  // Every string with its outcome, for an engine that keeps a record.
  virtual void Sent(const std::string& /*command*/, MCIERROR /*error*/, const std::string& /*answer*/) {}

 private:
  struct Entry;
  struct Parsed;
  MCIERROR Run(Parsed& p, std::string* answer);
  MCIERROR Open(Parsed& p, std::string* answer);
  MCIERROR Close(Parsed& p);
  MCIERROR Play(Entry& e, Parsed& p);
  MCIERROR Seek(Entry& e, Parsed& p);
  MCIERROR Status(Entry& e, Parsed& p, std::string* answer);
  MCIERROR Set(Entry& e, Parsed& p);
  MCIERROR SetAudio(Entry& e, Parsed& p);
  MCIERROR Put(Entry& e, Parsed& p);
  MCIERROR Window(Entry& e, Parsed& p);
  void CloseEntry(Entry& e);

  std::map<std::string, std::unique_ptr<Entry>> m_devices;  // by lower-case alias
};

// The service in use: a HeadlessMci until another is installed.
MciService& CurrentMci();
// Installs `service` (not owned; it must outlive its use; close its devices before it
// goes). Null restores the default.
void SetMci(MciService* service);

}  // namespace platform
