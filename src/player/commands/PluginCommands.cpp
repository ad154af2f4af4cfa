// The commands on plug-in objects: data and file texts in and out, and a call of one
// of the plug-in's own exports by name.
#include <string>

#include "document/ObjectKind.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "player/commands/ObjectCommands.h"
#include "script/CmdTable.h"

namespace {

bool IsStringName(const std::string& s) { return !s.empty() && s.back() == '$'; }

}  // namespace

std::optional<LineResult> CPlayerDlg::PluginCommand(CScriptRun& run, const CScriptLine& line) {
  if (line.m_nType != CMD_PLUGINSET && line.m_nType != CMD_PLUGINGET && line.m_nType != CMD_PLUGINRUN)
    return std::nullopt;
  const std::string& name = line.m_strTarget;
  const std::string& argument = line.m_strArgument;
  if (name.empty() || argument.empty()) return LineResult::Next;
  // Only the current page's own objects, under the name exactly as written.
  CPage* page = m_pageManager.GetCurrentPage();
  CPageObject* o = page ? page->FindObject(name, FALSE) : nullptr;
  if (o == nullptr || o->m_nKind != OBJ_PLUGIN || !o->m_pPlugin) return LineResult::Next;
  IPluginHost& plugin = *o->m_pPlugin;
  if (line.m_nType == CMD_PLUGINSET) {
    if (argument == "<File>") {
      plugin.SetFile(theApp.m_strChosenFile);
    } else if (IsStringName(argument)) {
      plugin.SetFile(ResolveIndirectName(argument));
      run.AddRedraw(o->m_rect);
    } else {
      plugin.SetData(objcmd::WholeValue(m_evaluator.Evaluate(argument)));
      run.AddRedraw(o->m_rect);
    }
  } else if (line.m_nType == CMD_PLUGINGET) {
    if (argument == "<File>") {
      theApp.m_strChosenFile = plugin.GetFile();
    } else if (IsStringName(argument)) {
      m_evaluator.SetStringVar(argument, plugin.GetFile());
    } else {
      m_evaluator.SetNumericVar(argument, plugin.GetData());
    }
  }
  // All three then call the export named like the argument, when the plug-in has one.
  plugin.CallExport(argument);
  return LineResult::Next;
}
