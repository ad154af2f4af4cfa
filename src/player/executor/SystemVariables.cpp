// The publishers of the video, date and time and error variables. Each sets the
// variable and shows its text in the display object of the same name.
#include "player/executor/SystemVariables.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>

#include "document/PageObject.h"
#include "platform/services/LocalTime.h"
#include "player/PlayerDlg.h"

namespace {

std::string Format(const char* format, long long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Whether the video window has media to ask: not before a file is loaded, nor while a
// loaded video closes.
bool HasMediaToAsk(const IVideoWindow& window) {
  const int state = window.GetPlaybackState();
  return state != IVideoWindow::kNoFile && !(state == IVideoWindow::kClosing && window.HasGraph());
}

// The blanks that stand in for a value while no video is open.
const std::string kBlanks5(5, ' ');
const std::string kBlanks8(8, ' ');
const std::string kBlanks10(10, ' ');

}  // namespace

std::string FormatVideoTime(DWORD seconds) {
  const int s = static_cast<int>(seconds);
  char text[32];
  if (s < 3600) std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
  else std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
  return text;
}

void CPlayerDlg::UpdateVideoTotals(CPageObject* pObject, BOOL bBlank) {
  if (pObject == nullptr || !pObject->m_pVideoWnd) return;
  VideoInfo info;
  if (HasMediaToAsk(*pObject->m_pVideoWnd)) pObject->GetVideoInfo(info, TRUE);
  const char* const* names = VideoTotalVarNames;
  m_evaluator.SetStringVar(names[0], info.strName);
  UpdateDisplayObject(names[0], info.strName);
  const std::string total = bBlank ? kBlanks8 : FormatVideoTime(info.nSeconds);
  m_evaluator.SetStringVar(names[1], total);
  UpdateDisplayObject(names[1], total);
  m_evaluator.SetNumericVar(names[2], info.nSeconds);
  UpdateDisplayObject(names[2], bBlank ? kBlanks5 : Format("%d", static_cast<int>(info.nSeconds)));
  m_evaluator.SetNumericVar(names[3], info.nFrames);
  UpdateDisplayObject(names[3], bBlank ? kBlanks10 : Format("%llu", info.nFrames));
}

void CPlayerDlg::UpdateVideoPosition(CPageObject* pObject, BOOL bBlank) {
  if (pObject == nullptr || !pObject->m_pVideoWnd) return;
  VideoInfo info;
  if (HasMediaToAsk(*pObject->m_pVideoWnd)) pObject->GetVideoInfo(info, FALSE);
  const char* const* names = VideoPositionVarNames;
  const std::string time = bBlank ? kBlanks5 : FormatVideoTime(info.nSeconds);
  m_evaluator.SetStringVar(names[0], time);
  UpdateDisplayObject(names[0], time);
  m_evaluator.SetNumericVar(names[1], info.nSeconds);
  UpdateDisplayObject(names[1], bBlank ? kBlanks5 : Format("%llu", info.nSeconds));
  m_evaluator.SetNumericVar(names[2], info.nFrames);
  UpdateDisplayObject(names[2], bBlank ? kBlanks5 : Format("%llu", info.nFrames));
}

void CPlayerDlg::UpdateDateTime() {
  const std::tm now = platform::LocalTimeNow();
  // The texts in the order of DateTimeVarNames: a format for the texts, a field for the numbers.
  struct Entry {
    const char* format;
    int value;
  };
  const Entry entries[] = {{"%I:%M:%S %p", 0},
                           {"%H:%M:%S", 0},
                           {nullptr, now.tm_hour},
                           {nullptr, now.tm_min},
                           {nullptr, now.tm_sec},
                           {nullptr, now.tm_year + 1900},
                           {"%B", 0},
                           {nullptr, now.tm_mon + 1},
                           {"%A", 0},
                           {nullptr, now.tm_wday + 1},
                           {nullptr, now.tm_mday},
                           {"%d/%m/%y", 0},
                           {"%B %d, %Y", 0}};
  static_assert(std::size(entries) == std::size(DateTimeVarNames));
  for (size_t i = 0; i < std::size(entries); ++i) {
    const char* name = DateTimeVarNames[i];
    // Only a value that is shown is kept up to date.
    CPageObject* object = FindObject(name, TRUE);
    if (object == nullptr) continue;
    std::string text = object->m_strText;
    if (entries[i].format != nullptr) {
      const std::string formatted = platform::FormatTimeInUserLocale(entries[i].format, now);
      if (!formatted.empty()) {
        m_evaluator.SetStringVar(name, formatted);
        text = formatted;
      }
    } else if (entries[i].value >= 0) {
      m_evaluator.SetNumericVar(name, entries[i].value);
      text = Format("%d", entries[i].value);
    }
    SetDisplayText(*object, text);
  }
}

void CPlayerDlg::SetErrorVariable(int nCode) {
  // Media errors that come in while the window closes are dropped.
  if (m_hWnd == nullptr) return;
  m_evaluator.SetNumericVar("CBK_Error", nCode);
  UpdateDisplayObject("CBK_Error", Format("%d", nCode));
}
