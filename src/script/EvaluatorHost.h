// What the expression evaluator asks of the player window that owns it. The player
// implements it; an evaluator without owner (the line checker's) never calls it.
#pragma once

#include <string>
#include <vector>

#include "script/Builtins.h"

class CEvaluator;

class IEvaluatorHost {
 public:
  virtual ~IEvaluatorHost() = default;

  // Path macros ("<SrcDir>", "<Temp>"...) in string constants and angle-bracket texts.
  virtual std::string ExpandPathMacros(const std::string& text) = 0;

  // The song list, for "<List>" items: its number of entries and a copy of one (0-based).
  virtual int GetSongListCount() = 0;
  virtual std::string GetSongListItem(int index) = 0;

  // The built-ins that need the player (BUILTIN_HOST in the tables of Builtins.h); the
  // evaluator computes the others itself. `args` holds as many raw argument texts as the
  // built-in takes, split, unquoted and trimmed by the evaluator; reading them as
  // variables, numbers or paths is the built-in's own business (CEvaluator::ArgumentText
  // and its kin).
  virtual double CallNumericBuiltin(CEvaluator& evaluator, NumericBuiltin fn, const std::vector<std::string>& args) = 0;
  virtual std::string CallStringBuiltin(CEvaluator& evaluator, StringBuiltin fn,
                                        const std::vector<std::string>& args) = 0;
};
