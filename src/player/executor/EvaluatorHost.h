// The player window as the owner of its expression evaluator: the built-ins that need
// the window, the screen, the page objects or the system, the path macros of constants
// and the song list of "<List>" items.
#pragma once

#include <string>
#include <vector>

#include "script/EvaluatorHost.h"

class CPlayerDlg;
class CPageObject;

class CPlayerEvaluatorHost : public IEvaluatorHost {
 public:
  explicit CPlayerEvaluatorHost(CPlayerDlg& window) : m_window(window) {}
  CPlayerEvaluatorHost(const CPlayerEvaluatorHost&) = delete;
  CPlayerEvaluatorHost& operator=(const CPlayerEvaluatorHost&) = delete;

  std::string ExpandPathMacros(const std::string& text) override;
  int GetSongListCount() override;
  std::string GetSongListItem(int index) override;
  double CallNumericBuiltin(CEvaluator& evaluator, NumericBuiltin fn, const std::vector<std::string>& args) override;
  std::string CallStringBuiltin(CEvaluator& evaluator, StringBuiltin fn, const std::vector<std::string>& args) override;

 private:
  // The picture functions: the object the argument names when its first image slot
  // holds a picture of some size, else null.
  CPageObject* FindPictureObject(CEvaluator& evaluator, const std::string& arg);
  double PictureBuiltin(CPageObject& object, NumericBuiltin fn);
  double VideoParameter(CEvaluator& evaluator, const std::vector<std::string>& args);

  CPlayerDlg& m_window;
};
