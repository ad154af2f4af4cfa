// The commands on video objects: each turns the script's text into the value of one
// command of the object's video window. A target that is no video object does nothing.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"

namespace {

constexpr int kLoad = 0, kPlay = 1, kPause = 2, kStop = 3, kClose = 4, kSeekTo = 5, kSeekBy = 6;
constexpr int kSetRate = 7, kChangeRate = 8, kSetSize = 10, kFullScreen = 12, kLoop = 13, kMute = 14;
constexpr int kTimeFormat = 15;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(const std::string& s, const std::string& start) { return s.compare(0, start.size(), start) == 0; }

// A value of a script as a whole number of the window's seek, cut towards zero and
// kept within an int.
int WholeInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

std::optional<LineResult> CPlayerDlg::VideoCommand(CScriptRun& run, const CScriptLine& line) {
  switch (line.m_nType) {
    case CMD_VIDEOLOAD:
    case CMD_VIDEOPLAY:
    case CMD_VIDEOPAUSE:
    case CMD_VIDEOSTOP:
    case CMD_VIDEOREWIND:
    case CMD_VIDEOCLOSE:
    case CMD_VIDEOSPEED:
    case CMD_VIDEOSCALE:
    case CMD_VIDEOPARAM:
      break;
    default:
      return std::nullopt;
  }
  CPageObject* o = run.pTarget;
  if (o == nullptr || o->m_nKind != OBJ_VIDEO) return LineResult::Next;
  switch (line.m_nType) {
    case CMD_VIDEOLOAD: {
      // An empty text is a load too: the user chooses the file.
      std::string path = ExpandPathMacros(ResolveIndirectName(line.m_strArgument));
      o->VideoCommand(kLoad, this, &path);
      break;
    }
    case CMD_VIDEOPLAY: o->VideoCommand(kPlay, this, nullptr); break;
    case CMD_VIDEOPAUSE: o->VideoCommand(kPause, this, nullptr); break;
    case CMD_VIDEOSTOP: o->VideoCommand(kStop, this, nullptr); break;
    case CMD_VIDEOCLOSE: o->VideoCommand(kClose, this, nullptr); break;
    case CMD_VIDEOREWIND:
    case CMD_VIDEOSPEED: {
      const std::string s = ResolveIndirectName(line.m_strArgument);
      const bool relative = EndsWith(s, ",RELATIVE");
      // The evaluator reads the expression before the comma.
      const double value = m_evaluator.Evaluate(s);
      if (line.m_nType == CMD_VIDEOREWIND) {
        int position = WholeInt(value);
        o->VideoCommand(relative ? kSeekBy : kSeekTo, this, &position);
      } else {
        double rate = std::isfinite(value) ? value * 0.001 : 0.0;
        o->VideoCommand(relative ? kChangeRate : kSetRate, this, &rate);
      }
      break;
    }
    case CMD_VIDEOSCALE: {
      std::string size = ResolveIndirectName(line.m_strArgument);
      o->VideoCommand(kSetSize, this, &size);
      break;
    }
    case CMD_VIDEOPARAM: {
      std::string s = ResolveIndirectName(line.m_strArgument);
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
      BYTE flag = 0;
      if (StartsWith(s, "fullscreen")) {
        // Without "=" the setting toggles; a missing window counts as off.
        if (s.find('=') == std::string::npos)
          flag = o->m_pVideoWnd && o->m_pVideoWnd->IsFullScreen() ? 0 : 1;
        else
          flag = EndsWith(s, "on") ? 1 : 0;
        o->VideoCommand(kFullScreen, this, &flag);
      } else if (StartsWith(s, "loop")) {
        flag = EndsWith(s, "on") ? 1 : 0;
        o->VideoCommand(kLoop, this, &flag);
      } else if (StartsWith(s, "mute")) {
        flag = EndsWith(s, "on") ? 1 : 0;
        o->VideoCommand(kMute, this, &flag);
      } else if (StartsWith(s, "time")) {
        flag = 0;
        o->VideoCommand(kTimeFormat, this, &flag);
      } else if (StartsWith(s, "frame")) {
        flag = 1;
        o->VideoCommand(kTimeFormat, this, &flag);
      }
      break;
    }
    default:
      break;
  }
  return LineResult::Next;
}
