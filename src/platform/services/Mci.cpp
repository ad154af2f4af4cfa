/*
 * Interprets MCI command strings and drives media devices with them. Send splits a string into
 * tokens, Run picks the handler by verb and finds the device by lower-case alias, and the handler
 * reads the remaining words through the Parsed cursor. Open alone adds entries to m_devices, also
 * for a play that names a file. An entry owns its device and, where there is a picture, the window
 * the device draws into, so the device has to let go before the window does.
 */
#include "platform/services/Mci.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/services/HeadlessMci.h"
#include "platform/services/MciVideoWindow.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"

namespace platform {

namespace {

MciService*& Installed() {
  static MciService* installed = nullptr;
  return installed;
}

// A device with a picture whose stream tells no frame rate counts frames at this rate.
constexpr double kDefaultFrameRate = 25.0;

// The quoted flag is kept because it decides meaning: an unquoted all addresses every device, a
// quoted one is looked up as a name. In open "my song.wav" the second token has begin 5 and end
// 18; Open uses such offsets to cut out an unquoted element.
struct Token {
  std::string text;  // without its quotes
  bool quoted;
  size_t begin;  // where it stands in the command, quotes included
  size_t end;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Words split at blanks; a word that starts with a double quote runs to the next one
// (or to the end), blanks included.
std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    if (IsBlank(s[i])) {
      ++i;
      continue;
    }
    Token t;
    t.begin = i;
    if (s[i] == '"') {
      size_t close = s.find('"', i + 1);
      if (close == std::string::npos) close = s.size();
      t.text = s.substr(i + 1, close - i - 1);
      t.quoted = true;
      i = close < s.size() ? close + 1 : close;
    } else {
      size_t j = i;
      while (j < s.size() && !IsBlank(s[j])) ++j;
      t.text = s.substr(i, j - i);
      t.quoted = false;
      i = j;
    }
    t.end = i;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// A whole number of the command: decimal digits (a sign when `allowSign`), at most
// the range of a DWORD.
bool ParseNumber(const std::string& text, bool allowSign, long long* value) {
  size_t i = 0;
  bool negative = false;
  if (allowSign && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Testing after each digit keeps v far from overflow, as it is at most 0xFFFFFFFF before the
    // next multiplication. 4294967295 passes, 4294967296 is refused.
    if (v > 0xFFFFFFFFLL) return false;
  }
  *value = negative ? -v : v;
  return true;
}

std::optional<MciDeviceType> TypeByName(const std::string& name) {
  std::string n = Lower(name);
  if (n == "waveaudio") return MciDeviceType::WaveAudio;
  if (n == "sequencer") return MciDeviceType::Sequencer;
  if (n == "mpegvideo" || n == "digitalvideo") return MciDeviceType::MpegVideo;
  if (n == "avivideo") return MciDeviceType::AviVideo;
  return std::nullopt;
}

MciDeviceType TypeByExtension(const std::string& element) {
  // Searching for the separators together with the dot keeps a dot in a folder name from counting:
  // in C:\a.avi\song the last match is a backslash, so there is no extension and the type is
  // MpegVideo.
  size_t dot = element.find_last_of(".\\/");
  std::string ext = dot != std::string::npos && element[dot] == '.' ? Lower(element.substr(dot + 1)) : "";
  if (ext == "wav") return MciDeviceType::WaveAudio;
  if (ext == "mid" || ext == "midi" || ext == "rmi" || ext == "kar") return MciDeviceType::Sequencer;
  if (ext == "avi") return MciDeviceType::AviVideo;
  return MciDeviceType::MpegVideo;
}

bool IsVideoType(MciDeviceType type) { return type == MciDeviceType::MpegVideo || type == MciDeviceType::AviVideo; }

const char* ModeText(MciDevice::Mode mode) {
  switch (mode) {
    case MciDevice::Mode::Playing: return "playing";
    case MciDevice::Mode::Paused: return "paused";
    case MciDevice::Mode::Stopped: return "stopped";
    case MciDevice::Mode::NotReady: break;
  }
  return "not ready";
}

// The name a window of the device shows: the element's file name.
std::string FileTitle(const std::string& element) {
  size_t slash = element.find_last_of("\\/");
  return slash == std::string::npos ? element : element.substr(slash + 1);
}

}  // namespace

// Must go through CloseEntry before it is destroyed. C++ destroys members in reverse order, so
// window would otherwise go while device still held a pointer to it.
struct MciService::Entry {
  unsigned id = 0;
  std::string alias;
  MciDeviceType type = MciDeviceType::MpegVideo;
  std::unique_ptr<MciDevice> device;
  std::unique_ptr<MciVideoWindow> window;
  bool frames = false;  // the time format: frames, else milliseconds
  // The last volume set, kept here because MciDevice has no call to read it back; status answers
  // from it.
  int volume = 1000;
};

// A cursor over the tokens. Peek and Take give lower-case copies, and "" once the words run out,
// which callers turn into an error. TakeToken keeps the case, for aliases and window titles; its
// pointer is into tokens, so they must not change while it is in use.
struct MciService::Parsed {
  std::string command;
  std::vector<Token> tokens;
  std::string verb;  // lower case
  size_t next = 2;   // the first token after the device name

  bool More() const { return next < tokens.size(); }
  // The next word in lower case ("" at the end), and taking it.
  std::string Peek() const { return More() ? Lower(tokens[next].text) : std::string(); }
  std::string Take() { return More() ? Lower(tokens[next++].text) : std::string(); }
  // A quoted word does not match, so a name that spells a keyword is not taken for one. On a
  // mismatch next stays put, which lets callers chain calls with ||.
  bool TakeIf(const char* word) {
    if (!More() || tokens[next].quoted || Peek() != word) return false;
    ++next;
    return true;
  }
  const Token* TakeToken() { return More() ? &tokens[next++] : nullptr; }
  // The flags every command takes and that change nothing here.
  bool TakeCommonFlag() { return TakeIf("wait") || TakeIf("notify"); }
};

MciService::MciService() = default;

// A derived engine's own members are already gone when this runs. If its devices use them, the
// engine has to call CloseAll in its own destructor.
MciService::~MciService() { CloseAll(); }

MciService& CurrentMci() {
  MciService* installed = Installed();
  return installed != nullptr ? *installed : DefaultMci();
}

void SetMci(MciService* service) { Installed() = service; }

MCIERROR MciService::Send(const std::string& command, std::string* answer) {
  std::string local;
  std::string& out = answer != nullptr ? *answer : local;
  out.clear();
  Parsed p;
  p.command = command;
  p.tokens = Tokenize(command);
  MCIERROR error = Run(p, &out);
  if (error != 0) out.clear();
  Sent(command, error, out);
  return error;
}

void MciService::CloseAll() {
  while (!m_devices.empty()) {
    CloseEntry(*m_devices.begin()->second);
    m_devices.erase(m_devices.begin());
  }
}

HWND MciService::VideoWindow(const std::string& alias) const {
  auto it = m_devices.find(Lower(alias));
  return it != m_devices.end() && it->second->window ? it->second->window->Handle() : nullptr;
}

void MciService::CloseEntry(Entry& e) {
  // The device goes first, so that no picture arrives for a window that is gone.
  if (e.device) e.device->SetVideoWindow(nullptr);
  e.device.reset();
  e.window.reset();
}

MCIERROR MciService::Run(Parsed& p, std::string* answer) {
  if (p.tokens.empty()) return MCIERR_MISSING_COMMAND_STRING;
  p.verb = Lower(p.tokens[0].text);
  if (p.verb == "open") return Open(p, answer);
  if (p.tokens.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
  const std::string name = Lower(p.tokens[1].text);
  if (p.verb == "close") return Close(p);

  static const char* const kVerbs[] = {"play", "pause", "resume", "stop", "seek", "status",
                                       "set", "setaudio", "put", "window"};
  bool known = false;
  for (const char* v : kVerbs) known = known || p.verb == v;
  if (!known) return MCIERR_UNRECOGNIZED_COMMAND;

  // Only stop works on all devices here; close has its own all and was handled above. Open refuses
  // the alias all, so this hides no device.
  if (name == "all" && !p.tokens[1].quoted) {
    if (p.verb != "stop") return MCIERR_CANNOT_USE_ALL;
    while (p.TakeCommonFlag()) {
    }
    if (p.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    for (auto& [alias, entry] : m_devices) entry->device->Stop();
    return 0;
  }

  auto it = m_devices.find(name);
  if (it == m_devices.end() && p.verb == "play") {
    // A file named in a play command opens under its own name.
    Parsed open;
    open.command = "open";
    // Both names are marked quoted so that neither is taken for a keyword. The explicit alias
    // matters for avivideo!clip.avi: Open would otherwise use clip.avi as the key, and the lookup
    // by the full name below would fail.
    open.tokens = {Token{"open", false, 0, 0}, Token{p.tokens[1].text, true, 0, 0}, Token{"alias", false, 0, 0},
                   Token{p.tokens[1].text, true, 0, 0}};
    std::string ignored;
    MCIERROR error = Open(open, &ignored);
    if (error != 0) return error == MCIERR_FILE_NOT_FOUND ? MCIERR_INVALID_DEVICE_NAME : error;
    it = m_devices.find(name);
  }
  if (it == m_devices.end()) return MCIERR_INVALID_DEVICE_NAME;
  Entry& e = *it->second;
  MciDevice& d = *e.device;

  if (p.verb == "play") return Play(e, p);
  if (p.verb == "seek") return Seek(e, p);
  if (p.verb == "status") return Status(e, p, answer);
  if (p.verb == "set") return Set(e, p);
  if (p.verb == "setaudio") return SetAudio(e, p);
  if (p.verb == "put") return Put(e, p);
  if (p.verb == "window") return Window(e, p);
  // pause, resume, stop
  while (p.TakeCommonFlag()) {
  }
  if (p.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
  bool ok = true;
  if (p.verb == "pause") {
    if (d.GetMode() == MciDevice::Mode::Playing) ok = d.Pause();
  } else if (p.verb == "resume") {
    if (d.GetMode() == MciDevice::Mode::Paused) ok = d.Resume();
  } else {
    ok = d.Stop();
  }
  return ok ? 0 : MCIERR_HARDWARE;
}

MCIERROR MciService::Open(Parsed& p, std::string* answer) {
  const std::vector<Token>& t = p.tokens;
  if (t.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
  // A keyword added to the loop below has to be added here too, or an unquoted element would
  // swallow it.
  static const char* const kKeywords[] = {"type", "alias", "style", "parent", "shareable", "wait", "notify", "buffer"};
  auto isKeyword = [&](const Token& token) {
    if (token.quoted) return false;
    std::string w = Lower(token.text);
    for (const char* k : kKeywords)
      if (w == k) return true;
    return false;
  };

  // The element: a quoted word, else everything up to the first keyword.
  std::string element;
  size_t next = 2;
  if (t[1].quoted) {
    element = t[1].text;
  } else {
    while (next < t.size() && !isKeyword(t[next])) ++next;
    // Cut from the command rather than joined from tokens, so that runs of blanks survive: open my
    // song.wav alias s gives begin 5 and end 17. The word after open is not tested as a keyword,
    // so next - 1 is at least 1.
    element = p.command.substr(t[1].begin, t[next - 1].end - t[1].begin);
  }
  p.next = next;

  std::optional<MciDeviceType> type;
  size_t bang = element.find('!');
  // avivideo!clip.avi gives the type AviVideo and the element clip.avi, which is also the default
  // alias. With the ! in first place there is no type to read and the element stays whole. A later
  // type keyword overrides the prefix.
  if (bang != std::string::npos && bang > 0) {
    type = TypeByName(element.substr(0, bang));
    if (!type) return MCIERR_INVALID_DEVICE_NAME;
    element = element.substr(bang + 1);
  }
  std::string alias = element;
  MciVideoWindow::Style style = MciVideoWindow::Style::Overlapped;
  HWND parent = nullptr;
  while (p.More()) {
    if (p.TakeCommonFlag() || p.TakeIf("shareable")) continue;
    if (p.TakeIf("type")) {
      const Token* v = p.TakeToken();
      if (v == nullptr) return MCIERR_MISSING_PARAMETER;
      type = TypeByName(v->text);
      if (!type) return MCIERR_INVALID_DEVICE_NAME;
    } else if (p.TakeIf("alias")) {
      const Token* v = p.TakeToken();
      if (v == nullptr) return MCIERR_MISSING_STRING_ARGUMENT;
      alias = v->text;
    } else if (p.TakeIf("style")) {
      std::string v = p.Take();
      // A number is read as window style bits, with WS_CHILD tested before WS_POPUP; neither set
      // means overlapped. WS_POPUP is 0x80000000, which still fits ParseNumber's limit.
      long long bits = 0;
      if (v == "child") style = MciVideoWindow::Style::Child;
      else if (v == "popup") style = MciVideoWindow::Style::Popup;
      else if (v == "overlapped") style = MciVideoWindow::Style::Overlapped;
      else if (ParseNumber(v, false, &bits))
        style = (bits & WS_CHILD) ? MciVideoWindow::Style::Child
                : (bits & WS_POPUP) ? MciVideoWindow::Style::Popup
                                    : MciVideoWindow::Style::Overlapped;
      else return MCIERR_BAD_CONSTANT;
    } else if (p.TakeIf("parent")) {
      long long handle = 0;
      if (!ParseNumber(p.Take(), true, &handle)) return MCIERR_BAD_INTEGER;
      parent = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
      // A number that names no window is not an error; the video window is then made without a
      // parent.
      if (!IsWindow(parent)) parent = nullptr;
    } else if (p.TakeIf("buffer")) {
      long long ignored = 0;
      if (!ParseNumber(p.Take(), false, &ignored)) return MCIERR_BAD_INTEGER;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  if (element.empty()) return MCIERR_MISSING_DEVICE_NAME;
  const std::string key = Lower(alias);
  if (key.empty()) return MCIERR_MISSING_STRING_ARGUMENT;
  if (key == "all") return MCIERR_CANNOT_USE_ALL;
  if (m_devices.count(key) != 0) return MCIERR_DUPLICATE_ALIAS;
  if (m_devices.size() >= kMaxOpenDevices) return MCIERR_OUT_OF_MEMORY;

  MciOpenRequest request;
  request.element = element;
  request.type = type ? *type : TypeByExtension(element);
  // Missing files and folders are turned away here, so an engine is asked only for a path that was
  // just found to be a regular file.
  std::optional<std::string> unixPath = ResolveWindowsPath(element);
  struct stat st;
  if (!unixPath || stat(unixPath->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return MCIERR_FILE_NOT_FOUND;
  request.unixPath = *unixPath;

  MCIERROR error = MCIERR_INVALID_FILE;
  std::unique_ptr<MciDevice> device = OpenDevice(request, &error);
  if (!device) return error != 0 ? error : MCIERR_INVALID_FILE;

  auto entry = std::make_unique<Entry>();
  // Ids are reused: the lowest one that no open device has.
  entry->id = 1;
  // With ids 1 and 3 in use, the loop tries 1, then 2, and stops there. A pass that finds the id
  // taken raises it by one; a pass without a match ends the search.
  for (bool taken = true; taken;) {
    taken = false;
    for (const auto& [k, other] : m_devices) taken = taken || other->id == entry->id;
    if (taken) ++entry->id;
  }
  entry->alias = alias;
  entry->type = request.type;
  entry->frames = request.type == MciDeviceType::AviVideo;
  // A wave or sequencer device gets no window, even if HasVideo says yes. The device is given a
  // bare pointer, which stays valid when the entry moves into the map because the window itself
  // does not move.
  if (IsVideoType(request.type) && device->HasVideo()) {
    entry->window = std::make_unique<MciVideoWindow>(parent, style, device->VideoSize(), FileTitle(element));
    device->SetVideoWindow(entry->window.get());
  }
  entry->device = std::move(device);
  *answer = std::to_string(entry->id);
  m_devices.emplace(key, std::move(entry));
  return 0;
}

MCIERROR MciService::Close(Parsed& p) {
  const std::string name = Lower(p.tokens[1].text);
  while (p.TakeCommonFlag()) {
  }
  if (p.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
  if (name == "all" && !p.tokens[1].quoted) {
    CloseAll();
    return 0;
  }
  auto it = m_devices.find(name);
  if (it == m_devices.end()) return MCIERR_INVALID_DEVICE_NAME;
  CloseEntry(*it->second);
  m_devices.erase(it);
  return 0;
}

namespace {

// A time of the command in the device's format, as milliseconds.
bool ParseTime(const std::string& text, bool frames, double rate, uint64_t* ms) {
  // Frames are rounded to the nearest millisecond: at 30 a second, frame 1 is 33.3 ms and becomes
  // 33, frame 2 is 66.7 ms and becomes 67.
  long long v = 0;
  if (!ParseNumber(text, false, &v)) return false;
  *ms = frames ? static_cast<uint64_t>(std::floor(static_cast<double>(v) * 1000.0 / rate + 0.5))
               : static_cast<uint64_t>(v);
  return true;
}

// ParseTime divides by this, so it has to be above 0, while an engine gives 0 for a medium without
// a picture.
double RateOf(MciDevice& d) {
  double rate = d.FrameRate();
  return rate > 0 ? rate : kDefaultFrameRate;
}

std::string TimeText(uint64_t ms, bool frames, double rate) {
  if (!frames) return std::to_string(ms);
  // Rounds down to the frame that has begun: at 25 a second, 79 ms is 1.975 and answers 1. The
  // 1e-6 lifts a product that floating point leaves just under a whole number, which would
  // otherwise answer one frame too few.
  return std::to_string(static_cast<uint64_t>(std::floor(static_cast<double>(ms) * rate / 1000.0 + 1e-6)));
}

}  // namespace

MCIERROR MciService::Play(Entry& e, Parsed& p) {
  MciDevice& d = *e.device;
  std::optional<uint64_t> from;
  std::optional<uint64_t> to;
  bool repeat = false;
  bool wait = false;
  while (p.More()) {
    if (p.TakeIf("wait")) {
      wait = true;
    } else if (p.TakeIf("repeat")) {
      repeat = true;
    } else if (p.TakeIf("notify") || p.TakeIf("fullscreen") || p.TakeIf("window")) {
    } else if (p.Peek() == "from" || p.Peek() == "to") {
      bool isFrom = p.Take() == "from";
      uint64_t ms = 0;
      if (!ParseTime(p.Take(), e.frames, RateOf(d), &ms)) return MCIERR_BAD_INTEGER;
      (isFrom ? from : to) = ms;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  const uint64_t length = d.Length();
  if ((from && *from > length) || (to && *to > length)) return MCIERR_OUTOFRANGE;
  const uint64_t end = to ? *to : length;
  // Without a from, a device at or past the end starts over: with length and position both 10000,
  // from becomes 0. The same happens for play to 3000 at position 5000. A paused device is left
  // out, so that play goes on from where it was paused.
  if (!from && d.GetMode() != MciDevice::Mode::Paused && d.Position() >= end) from = 0;
  // Catches from 5000 to 3000, where both times are within the length. MciDevice::Play relies on
  // from <= to.
  if (from && *from > end) return MCIERR_OUTOFRANGE;
  if (!d.Play(from, to, repeat)) return MCIERR_HARDWARE;
  if (e.window) e.window->Show(SW_SHOWNA);
  // A repeating play has no end of its own, so waiting for it would hold the calling thread.
  if (wait && !repeat) d.WaitForEnd();
  return 0;
}

MCIERROR MciService::Seek(Entry& e, Parsed& p) {
  MciDevice& d = *e.device;
  // Stays empty until a to is read, which tells a missing target from a seek to 0. If to comes
  // twice, the last one counts.
  std::optional<uint64_t> target;
  while (p.More()) {
    if (p.TakeCommonFlag()) continue;
    if (!p.TakeIf("to")) return MCIERR_UNRECOGNIZED_KEYWORD;
    std::string v = p.Take();
    uint64_t ms = 0;
    if (v == "start") target = 0;
    else if (v == "end") target = d.Length();
    else if (ParseTime(v, e.frames, RateOf(d), &ms)) target = ms;
    else return v.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_BAD_INTEGER;
  }
  if (!target) return MCIERR_MISSING_PARAMETER;
  if (*target > d.Length()) return MCIERR_OUTOFRANGE;
  return d.Seek(*target) ? 0 : MCIERR_HARDWARE;
}

MCIERROR MciService::Status(Entry& e, Parsed& p, std::string* answer) {
  MciDevice& d = *e.device;
  std::string item;
  while (p.More()) {
    if (p.TakeCommonFlag()) continue;
    // Joins the words with single blanks, so that items of several words such as time format can
    // be compared whole, and leaves out wait and notify wherever they stand.
    item += (item.empty() ? "" : " ") + p.Take();
  }
  if (item.empty()) return MCIERR_MISSING_PARAMETER;
  if (item == "mode") *answer = ModeText(d.GetMode());
  else if (item == "position") *answer = TimeText(d.Position(), e.frames, RateOf(d));
  else if (item == "length") *answer = TimeText(d.Length(), e.frames, RateOf(d));
  else if (item == "ready") *answer = d.GetMode() != MciDevice::Mode::NotReady ? "true" : "false";
  else if (item == "time format") *answer = e.frames ? "frames" : "milliseconds";
  else if (item == "volume") *answer = std::to_string(e.volume);
  else if (item == "media present") *answer = "true";
  else if (item == "number of tracks" || item == "current track") *answer = "1";
  else if (item == "window handle" && e.window && e.window->Handle() != nullptr)
    *answer = std::to_string(reinterpret_cast<intptr_t>(e.window->Handle()));
  else return MCIERR_UNRECOGNIZED_KEYWORD;
  return 0;
}

// Items take effect as they are read, so in set x time format ms foo the new format stays although
// the command fails.
MCIERROR MciService::Set(Entry& e, Parsed& p) {
  MciDevice& d = *e.device;
  bool any = false;
  while (p.More()) {
    if (p.TakeCommonFlag()) continue;
    if (p.TakeIf("time")) {
      if (!p.TakeIf("format")) return MCIERR_UNRECOGNIZED_KEYWORD;
      std::string f = p.Take();
      if (f == "milliseconds" || f == "ms") e.frames = false;
      else if (f == "frames" && IsVideoType(e.type)) e.frames = true;
      else return MCIERR_BAD_TIME_FORMAT;
    } else if (p.TakeIf("audio")) {
      // At most one channel word is taken, and it is optional. It does not change the outcome, as
      // SetMute acts on the whole device.
      p.TakeIf("all") || p.TakeIf("left") || p.TakeIf("right");
      std::string v = p.Take();
      if (v != "on" && v != "off") return MCIERR_MISSING_PARAMETER;
      d.SetMute(v == "off");
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    any = true;
  }
  return any ? 0 : MCIERR_MISSING_PARAMETER;
}

MCIERROR MciService::SetAudio(Entry& e, Parsed& p) {
  MciDevice& d = *e.device;
  bool any = false;
  while (p.More()) {
    if (p.TakeCommonFlag() || p.TakeIf("left") || p.TakeIf("right")) continue;
    if (p.TakeIf("on") || p.TakeIf("off")) {
      d.SetMute(Lower(p.tokens[p.next - 1].text) == "off");
    } else if (p.TakeIf("volume")) {
      if (!p.TakeIf("to")) return MCIERR_MISSING_PARAMETER;
      long long v = 0;
      if (!ParseNumber(p.Take(), false, &v)) return MCIERR_BAD_INTEGER;
      if (v > 1000) return MCIERR_OUTOFRANGE;
      e.volume = static_cast<int>(v);
      d.SetVolume(e.volume);
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    any = true;
  }
  return any ? 0 : MCIERR_MISSING_PARAMETER;
}

MCIERROR MciService::Put(Entry& e, Parsed& p) {
  std::string what = p.Take();
  if (what != "window" && what != "destination" && what != "source" && what != "frame" && what != "video")
    return what.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_UNRECOGNIZED_KEYWORD;
  // X, Y, width and height. After at all four are needed; a missing one reads as "" and gives
  // MCIERR_BAD_INTEGER. Signs are accepted, since a window can stand left of or above the origin.
  long long r[4] = {0, 0, 0, 0};
  bool at = false;
  while (p.More()) {
    if (p.TakeCommonFlag() || p.TakeIf("client")) continue;
    if (!p.TakeIf("at")) return MCIERR_UNRECOGNIZED_KEYWORD;
    for (long long& v : r)
      if (!ParseNumber(p.Take(), true, &v)) return MCIERR_BAD_INTEGER;
    at = true;
  }
  // A video device has no window when its medium has no picture; put then succeeds without effect.
  // For wave and sequencer devices the command is unsupported.
  if (!e.window) return IsVideoType(e.type) ? 0 : MCIERR_UNSUPPORTED_FUNCTION;
  // Only the window's own place is ours to set; the picture always fills it.
  if (what == "window" || what == "destination") {
    // Without at, window calls Place with four zeros and destination leaves the window alone. The
    // words source, frame and video are accepted and change nothing.
    if (at)
      e.window->Place(static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]),
                      static_cast<int>(r[3]));
    else if (what == "window")
      e.window->Place(0, 0, 0, 0);
  }
  return 0;
}

MCIERROR MciService::Window(Entry& e, Parsed& p) {
  bool any = false;
  while (p.More()) {
    if (p.TakeCommonFlag()) continue;
    if (p.TakeIf("state")) {
      std::string s = p.Take();
      int cmd = 0;
      if (s == "hide") cmd = SW_HIDE;
      else if (s == "show") cmd = SW_SHOW;
      else if (s == "minimize" || s == "iconic") cmd = SW_MINIMIZE;
      else if (s == "maximize" || s == "maximized") cmd = SW_MAXIMIZE;
      else if (s == "restore" || s == "normal") cmd = SW_RESTORE;
      else if (s == "no") {
        std::string s2 = p.Take();
        if (s2 != "action" && s2 != "activate") return MCIERR_BAD_CONSTANT;
        cmd = SW_SHOWNA;
      } else {
        return s.empty() ? MCIERR_MISSING_PARAMETER : MCIERR_BAD_CONSTANT;
      }
      if (e.window) e.window->Show(cmd);
    } else if (p.TakeIf("text")) {
      // TakeToken rather than Take, because the title has to keep its case.
      const Token* v = p.TakeToken();
      if (v == nullptr) return MCIERR_MISSING_STRING_ARGUMENT;
      if (e.window && e.window->Handle() != nullptr) SetWindowText(e.window->Handle(), v->text.c_str());
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    any = true;
  }
  if (!any) return MCIERR_MISSING_PARAMETER;
  // The words are checked before this, so a bad keyword is reported first even for a device that
  // can have no window.
  return e.window || IsVideoType(e.type) ? 0 : MCIERR_UNSUPPORTED_FUNCTION;
}

}  // namespace platform
