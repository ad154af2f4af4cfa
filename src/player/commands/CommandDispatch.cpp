// Command lines go to the family that owns their id; the first family that takes the
// line ends its dispatch.
#include "player/PlayerDlg.h"

std::optional<LineResult> CPlayerDlg::DispatchCommand(CScriptRun& run, const CScriptLine& line) {
  using Family = std::optional<LineResult> (CPlayerDlg::*)(CScriptRun&, const CScriptLine&);
  static constexpr Family kFamilies[] = {
      &CPlayerDlg::ObjectCommand, &CPlayerDlg::PageCommand,  &CPlayerDlg::FileCommand,
      &CPlayerDlg::SystemCommand, &CPlayerDlg::MediaCommand, &CPlayerDlg::ListCommand,
      &CPlayerDlg::VideoCommand,
      &CPlayerDlg::BrowserCommand,
      &CPlayerDlg::PluginCommand,
  };
  for (Family family : kFamilies) {
    if (std::optional<LineResult> result = (this->*family)(run, line)) return result;
  }
  return std::nullopt;
}
