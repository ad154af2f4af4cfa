// The commands on variables, the clipboard, the window, programs, printing and speech.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "document/PageObject.h"
#include "platform/framework/Profile.h"
#include "platform/services/Clipboard.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/FileCopy.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Messages.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/FileServices.h"
#include "player/PlayerDlg.h"
#include "player/RunProgram.h"
#include "player/TextPrinter.h"
#include "script/CmdTable.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A number's whole part, saturated to 32 bits (NaN is 0).
int WholePart(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(v);
}

// Window sizes and places from scripts stay within what the window system takes
// (16-bit coordinates).
constexpr int kMaxWindowExtent = 32767;

int CappedExtent(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kMaxWindowExtent, kMaxWindowExtent)); }

// The clipboard: a first attempt, then up to 10 more, each after a wait of at least
// this long.
constexpr int kClipboardRetries = 10;
constexpr DWORD kClipboardRetryWaitMs = 101;

// Texts of this many characters or more are not spoken.
constexpr size_t kTtsTextLimit = 32000;
// The speech attributes' ranges: pitch in hertz, speed in words per minute.
constexpr int kTtsMinPitch = 47, kTtsMaxPitch = 200;
constexpr int kTtsMinSpeed = 30, kTtsMaxSpeed = 449;
constexpr const char* kTtsQuestion =
    "Your system needs to be updated with the latest Text-to-Speech control.\n"
    "Do you want to update your system? (Recomended)  ";
constexpr const char* kNoTtsEngine = "You don't have Text-to-Speech engine Installed.\nThe TTS features will be disabled.";

// Cuts a text at its first comma when that stands after the first character; otherwise
// the whole text is the first part.
void SplitAtFirstComma(const std::string& text, std::string& first, std::string& second) {
  const size_t comma = text.find(',');
  if (comma != std::string::npos && comma > 0) {
    first = text.substr(0, comma);
    second = text.substr(comma + 1);
  } else {
    first = text;
    second.clear();
  }
}

}  // namespace

std::optional<LineResult> CPlayerDlg::SystemCommand(CScriptRun& run, const CScriptLine& line) {
  switch (line.m_nType) {
    case CMD_SAVEVARIABLE: CmdSaveVariable(line); return LineResult::Next;
    case CMD_LOADVARIABLE: CmdLoadVariable(line); return LineResult::Next;
    case CMD_CLIPBOARD: return CmdClipboard(line);
    case CMD_SYSCOMMAND: CmdSysCommand(line); return LineResult::Next;
    case CMD_RUN: {
      if (line.m_strTarget.empty()) return LineResult::Next;
      const int result = RunProgram(ResolveIndirectName(line.m_strTarget), ResolveIndirectName(line.m_strArgument), 1);
      m_evaluator.SetNumericVar("CBK_ReturnVal", result);
      UpdateDisplayObject("CBK_ReturnVal", std::to_string(result));
      if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return LineResult::Next;
    }
    case CMD_MINIMIZE:
    case CMD_RESTORE:
      // The backdrop window, once the presentation has one, is the one minimised and
      // restored; the player window follows it as its owned window.
      MinimizePresentation(line.m_nType == CMD_RESTORE ? TRUE : FALSE);
      return LineResult::Next;
    case CMD_PRINTTEXT: {
      if (run.pTarget == nullptr) return LineResult::Next;
      CTextPrinter printer;
      printer.SetText(run.pTarget->m_strText);
      HFONT hFont = line.m_strArgument == "FONT_FROM_OBJECT" ? CreateFontIndirect(&run.pTarget->m_logFont) : nullptr;
      printer.Print(hFont);
      if (hFont != nullptr) DeleteObject(hFont);
      return LineResult::Next;
    }
    case CMD_PRINTPAGE: {
      const int percent = line.m_strTarget.empty() ? 100 : WholePart(m_evaluator.Evaluate(line.m_strTarget));
      PrintPage(percent, nullptr);
      return LineResult::Next;
    }
    case CMD_PRINTRECT: {
      if (run.pTarget == nullptr) return LineResult::Next;
      const int percent = line.m_strArgument.empty() ? 100 : WholePart(m_evaluator.Evaluate(line.m_strArgument));
      const RECT rect = run.pTarget->m_rect;
      PrintPage(percent, &rect);
      return LineResult::Next;
    }
    case CMD_INSTALLTTS: CmdInstallTts(); return LineResult::Next;
    case CMD_INITTTS: InitTts(); return LineResult::Next;
    case CMD_SAY:
      if (!line.m_strTarget.empty()) Speak(ResolveIndirectName(line.m_strTarget));
      return LineResult::Next;
    case CMD_SPEAKTEXT:
      if (run.pTarget != nullptr) Speak(run.pTarget->m_strText);
      return LineResult::Next;
    case CMD_STOPTTS:
      if (m_pTtsEngine) m_pTtsEngine->Reset();
      return LineResult::Next;
    case CMD_PAUSETTS:
      if (m_pTtsEngine) m_pTtsEngine->Pause();
      return LineResult::Next;
    case CMD_RESUMETTS:
      if (m_pTtsEngine) m_pTtsEngine->Resume();
      return LineResult::Next;
    case CMD_PITCHTTS:
    case CMD_SPEEDTTS: {
      // The value is taken (its expression may assign) even when nothing is set.
      if (line.m_strTarget.empty()) return LineResult::Next;
      const int value = WholePart(m_evaluator.Evaluate(line.m_strTarget));
      if (!m_pTtsAttributes) return LineResult::Next;
      if (line.m_nType == CMD_PITCHTTS) {
        if (value >= kTtsMinPitch && value <= kTtsMaxPitch) m_pTtsAttributes->SetPitch(value);
      } else if (value >= kTtsMinSpeed && value <= kTtsMaxSpeed) {
        m_pTtsAttributes->SetSpeed(value);
      }
      return LineResult::Next;
    }
    default:
      return std::nullopt;
  }
}

void CPlayerDlg::CmdSaveVariable(const CScriptLine& line) {
  if (line.m_strArgument.empty()) return;
  std::string entry = ResolveIndirectName(line.m_strTarget);
  if (entry.empty()) entry = "Default";
  const std::string resolved = ResolveIndirectName(line.m_strArgument);
  if (resolved != line.m_strArgument) {
    platform::WriteProfileString(m_strProfileSection, entry, resolved);
    return;
  }
  platform::WriteProfileInt(m_strProfileSection, entry, WholePart(m_evaluator.Evaluate(line.m_strArgument)));
}

void CPlayerDlg::CmdLoadVariable(const CScriptLine& line) {
  std::string name = line.m_strArgument;
  if (name.empty()) return;
  std::string entry = ResolveIndirectName(line.m_strTarget);
  if (entry.empty()) entry = "Default";
  if (name.find('$', 1) == std::string::npos) {
    m_evaluator.SetNumericVar(name, platform::GetProfileInt(m_strProfileSection, entry, 0));
    return;
  }
  // An element of a string array, a$[i] or a[i]$: its index becomes a number.
  const size_t dollarBracket = name.find("$[");
  if (dollarBracket != std::string::npos || name.find("]$") != std::string::npos) {
    const size_t open = name.find('[');
    const size_t close = name.find(']');
    const std::string base = name.substr(0, dollarBracket != std::string::npos ? dollarBracket : open);
    std::string indexText;
    if (open != std::string::npos && close != std::string::npos && close > open)
      indexText = name.substr(open + 1, close - open - 1);
    double index = 0;
    if (!m_evaluator.GetNumericVar(indexText, index)) index = platform::CrtAtof(indexText.c_str());
    char text[24];
    std::snprintf(text, sizeof text, "%d", WholePart(index));
    name = base + "$[" + text + "]";
  }
  m_evaluator.SetStringVar(name, platform::GetProfileString(m_strProfileSection, entry, std::string()));
}

std::optional<LineResult> CPlayerDlg::CmdClipboard(const CScriptLine& line) {
  if (line.m_strTarget.empty() || line.m_strArgument.empty()) return LineResult::Next;
  const std::string verb = Lower(Trimmed(line.m_strTarget));
  const std::string& argument = line.m_strArgument;
  const bool stringVariable = argument.back() == '$';
  platform::ClipboardService& clipboard = platform::CurrentClipboard();

  std::string text;
  bool hasText = false;
  std::function<bool()> attempt;
  if (verb == "send") {
    text = stringVariable ? ResolveIndirectName(argument) : std::to_string(WholePart(m_evaluator.Evaluate(argument)));
    attempt = [&] { return clipboard.SetText(text); };
  } else {
    attempt = [&] {
      const platform::ClipboardRead read = clipboard.GetText(&text);
      hasText = read == platform::ClipboardRead::Text;
      return read != platform::ClipboardRead::Failed;
    };
  }

  bool taken = attempt();
  for (int retry = 0; !taken && retry < kClipboardRetries; ++retry) {
    // Messages are taken meanwhile, so the presentation goes on while it waits.
    const DWORD start = ::GetTickCount();
    for (;;) {
      if (m_bStopAll || !PumpMessages()) {
        m_bScriptRunning = 0;
        return LineResult::EndFalse;
      }
      if (::GetTickCount() - start >= kClipboardRetryWaitMs) break;
      ::Sleep(1);
    }
    taken = attempt();
  }
  // A clipboard that stays busy: given up without a message.
  if (!taken || verb == "send" || !hasText) return LineResult::Next;
  if (stringVariable) m_evaluator.SetStringVar(argument, text);
  else m_evaluator.SetNumericVar(argument, platform::CrtAtof(text.c_str()));
  return LineResult::Next;
}

void CPlayerDlg::CmdSysCommand(const CScriptLine& line) {
  if (line.m_strTarget.empty()) return;
  const std::string verb = Lower(line.m_strTarget);
  if (verb == "resizewindow" || verb == "movewindow") {
    std::string a, b;
    SplitAtFirstComma(line.m_strArgument, a, b);
    const int v1 = a.empty() ? 0 : WholePart(m_evaluator.Evaluate(a));
    const int v2 = b.empty() ? 0 : WholePart(m_evaluator.Evaluate(b));
    if (m_hWnd == nullptr) return;
    if (verb == "resizewindow") {
      RECT outer{}, client{};
      ::GetWindowRect(m_hWnd, &outer);
      ::GetClientRect(m_hWnd, &client);
      const int64_t outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
      const int64_t w = v1 > 0 ? std::min(v1, kMaxWindowExtent) + outerW - (client.right - client.left) : outerW;
      const int64_t h = v2 > 0 ? std::min(v2, kMaxWindowExtent) + outerH - (client.bottom - client.top) : outerH;
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, CappedExtent(w), CappedExtent(h), SWP_NOMOVE | SWP_NOZORDER);
    } else {
      // A start position still waiting would undo the move: it is forgotten.
      m_pDeferredPos.reset();
      ::SetWindowPos(m_hWnd, nullptr, CappedExtent(v1), CappedExtent(v2), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  if (verb == "centerwindow" && m_hWnd != nullptr) {
    m_pDeferredPos.reset();
    CenterWindow();
  }
  if ((verb == "alwaysontop" || verb == "notalwaysontop") && m_hWnd != nullptr) {
    ::SetWindowPos(m_hWnd, verb == "alwaysontop" ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (verb == "copyfile") {
    std::string a, b;
    SplitAtFirstComma(line.m_strArgument, a, b);
    const std::string source = ExpandPathMacros(ResolveIndirectName(a));
    const std::string target = ExpandPathMacros(ResolveIndirectName(b));
    CreateDirectoryTree(ParentFolder(target));
    // A file copied onto itself would be emptied; a FIFO or a device would never end.
    if (target.empty() || platform::CopyFileOver(source, target) != platform::CopyResult::Copied)
      platform::AfxMessageBox("Can't copy\n" + target);
  }
}

std::string CPlayerDlg::TtsEngineFilePath() { return platform::CurrentSpeech().EngineFilePath(); }

BOOL CPlayerDlg::IsTtsEngineInstalled() { return platform::CurrentSpeech().EngineInstalled() ? TRUE : FALSE; }

std::unique_ptr<platform::TtsEngine> CPlayerDlg::CreateTtsEngine(std::unique_ptr<platform::TtsAttributes>& attributes) {
  std::unique_ptr<platform::TtsEngine> engine = platform::CurrentSpeech().CreateEngine();
  if (engine) {
    attributes = engine->Attributes();
    // Read once, as the engine starts.
    if (attributes) {
      attributes->Pitch();
      attributes->Speed();
    }
  }
  return engine;
}

void CPlayerDlg::InitTts() {
  if (!m_bTtsEnabled || m_bTtsComInit) return;
  platform::Speech& speech = platform::CurrentSpeech();
  // The wait window stands over the player while the engine starts.
  speech.ShowWaitWindow(m_hWnd);
  // There is no component system to start: the mark says that this ran.
  m_bTtsComInit = TRUE;
  if (!m_pTtsEngine) {
    m_pTtsEngine = CreateTtsEngine(m_pTtsAttributes);
    if (!m_pTtsEngine) {
      platform::AfxMessageBox(kNoTtsEngine);
      m_bTtsEnabled = FALSE;
    }
  }
  speech.DestroyWaitWindow();
}

void CPlayerDlg::Speak(const std::string& text) {
  if (!m_pTtsEngine) return;
  // A text that does not fit the engine's buffer (its terminator included) is not spoken.
  const size_t length = std::min(text.find('\0'), text.size());
  if (length + 1 > kTtsTextLimit) return;
  m_pTtsEngine->Speak(text.substr(0, length));
}

void CPlayerDlg::ReleaseTts() {
  m_pTtsEngine.reset();
  m_pTtsAttributes.reset();
}

void CPlayerDlg::CmdInstallTts() {
  if (IsTtsEngineInstalled()) return;
  if (platform::AfxMessageBox(kTtsQuestion, MB_YESNO) != IDYES) return;
  // Each installer gets "/Q" as an argument of its own, so that a folder with a blank
  // cannot turn the path into another program.
  const struct {
    const char* path;
    const char* missing;
  } kInstallers[] = {{"<SrcDir>\\TTS\\Spchapi.exe", "Cannot find API\n"},
                     {"<SrcDir>\\TTS\\msttss22L.exe", "Cannot find TTS engine\n"}};
  for (const auto& installer : kInstallers) {
    const std::string path = ExpandPathMacros(installer.path);
    if (FileExists(path)) ::RunProgramAndWait(path, "/Q");
    else platform::AfxMessageBox(installer.missing + path);
  }
}
