// The built-ins that the evaluator computes from their arguments alone: text editing and
// searching, and the text files. Each is called only when the evaluator has an owner.
#include <cstdlib>

#include "platform/win32/Crt.h"
#include "script/BuiltinFiles.h"
#include "script/BuiltinText.h"
#include "script/Evaluator.h"
#include "script/EvaluatorHost.h"

namespace {

// strtofile's flags: set when the argument, read as text, is one of these.
bool IsSetFlag(const std::string& text) { return text == "true" || text == "TRUE" || text == "1"; }

// getarraynum's separator: a text beginning with "0x" is the one character of that
// hexadecimal code (modulo 256; code 0 is the empty text, as its C string is).
std::string ArraySeparator(const std::string& text) {
  // The prefix test is case-sensitive, so "0X2C" stays a literal separator, and a text shorter
  // than two characters simply compares unequal.
  if (text.compare(0, 2, "0x") != 0) return text;
  // Base 16 lets strtol accept the "0x" itself and stop at the first character that is no hex
  // digit; "0x2C" gives 44, a comma, and "0x12C" is masked to the same 44.
  return builtins::CharacterOfCode(static_cast<int>(std::strtol(text.c_str(), nullptr, 16) & 0xFF));
}

}  // namespace

std::string CEvaluator::ArgumentText(const std::string& arg) const {
  std::string text;
  return GetStringVar(arg, text) ? text : arg;
}

int CEvaluator::ArgumentWhole(const std::string& arg) const {
  double value = 0.0;
  // Converting a double outside the int range is undefined in C++, so the value is saturated
  // instead of cast.
  if (GetNumericVar(arg, value)) return platform::SaturateToInt(value);
  return platform::CrtAtoi(arg.c_str());
}

double CEvaluator::ArgumentNumber(const std::string& arg) const {
  double value = 0.0;
  if (GetNumericVar(arg, value)) return value;
  return platform::CrtAtof(arg.c_str());
}

// The variable is read before the macros are expanded, so a string variable holding "<Temp>\a.txt"
// works like the same path written directly.
std::string CEvaluator::ArgumentPath(const std::string& arg) const { return ExpandMacros(ArgumentText(arg)); }

// The cases index `args` unchecked: the caller must pass as many texts as the built-in takes, four
// for strtofile.
double CEvaluator::ScriptNumericBuiltin(int fn, const std::vector<std::string>& args) {
  switch (fn) {
    case FN_GETARRAYNUM:
      // This tests the raw argument, not the text it stands for; the empty check must come first
      // because back() needs a character.
      if (args[0].empty() || args[0].back() != '$') return 0.0;
      return static_cast<double>(
          builtins::CountOccurrences(ArgumentText(args[0]), ArraySeparator(ArgumentText(args[1]))));
    case FN_ORD: {
      const std::string text = ArgumentText(args[0]);
      // Without the cast, a byte above 127 would come out negative where char is signed: 0xE9 must
      // give 233, not -23.
      return text.empty() ? 0.0 : static_cast<unsigned char>(text[0]);
    }
    case FN_LEN:
      return static_cast<double>(ArgumentText(args[0]).size());
    case FN_POS: {
      const std::string needle = ArgumentText(args[0]);
      if (needle.empty()) return 0.0;
      return static_cast<double>(builtins::FindText(needle, ArgumentText(args[1])));
    }
    case FN_NOL: {
      const std::string path = ArgumentPath(args[0]);
      return path.empty() ? 0.0 : static_cast<double>(builtins::CountFileLines(path));
    }
    case FN_STRTOFILE: {
      const std::string path = ArgumentPath(args[0]);
      if (path.empty()) return 0.0;
      // Flags are read as text, so a numeric variable's name yields its empty text and leaves the
      // flag clear.
      const bool append = IsSetFlag(ArgumentText(args[2]));
      const bool newline = IsSetFlag(ArgumentText(args[3]));
      return builtins::WriteTextToFile(path, ArgumentText(args[1]), append, newline) ? 1.0 : 0.0;
    }
    default:
      return 0.0;
  }
}

std::string CEvaluator::ScriptStringBuiltin(int fn, const std::vector<std::string>& args) {
  const auto text = [&](size_t i) { return ArgumentText(args[i]); };
  const auto whole = [&](size_t i) { return ArgumentWhole(args[i]); };
  // The member pointer selects which piece of the split path to return, so the four extract
  // functions share one body.
  const auto pathPart = [&](std::string builtins::PathParts::*part) {
    const std::string path = ArgumentPath(args[0]);
    return path.empty() ? path : builtins::SplitPath(path).*part;
  };
  // Functions that must run even when their first argument is empty belong in this switch; those
  // in the second one are reached only with a non-empty text.
  switch (fn) {
    case SFN_CHAR:
      return NumberToText(ArgumentNumber(args[0]));
    case SFN_GETARRAYITEM:
      // The search starts at index 1, so a name must precede the "$"; unlike getarraynum's test,
      // it also accepts "t$[3]".
      if (args[0].find('$', 1) == std::string::npos) return std::string();
      return builtins::ArrayItem(text(0), text(1), whole(2));
    case SFN_CHR:
      return builtins::CharacterOfCode(whole(0));
    case SFN_EXTRACTDRIVE:
      return pathPart(&builtins::PathParts::strDrive);
    case SFN_EXTRACTDIR:
      return pathPart(&builtins::PathParts::strDir);
    case SFN_EXTRACTNAME:
      return pathPart(&builtins::PathParts::strName);
    case SFN_EXTRACTEXT:
      return pathPart(&builtins::PathParts::strExt);
    case SFN_LOW:
      return builtins::LowerText(text(0));
    case SFN_UPP:
      return builtins::UpperText(text(0));
    case SFN_STRSET: {
      const std::string replacement = text(2);
      // An empty replacement makes the whole result empty; it does not delete the character.
      return replacement.empty() ? replacement : builtins::SetCharacterAt(text(0), whole(1), replacement);
    }
    case SFN_STRFROMFILE: {
      const std::string path = ArgumentPath(args[0]);
      return path.empty() ? path : builtins::ReadFileLines(path, whole(1), whole(2));
    }
    default:
      break;
  }
  // The editing functions leave an empty text as it is.
  const std::string edited = text(0);
  if (edited.empty()) return edited;
  switch (fn) {
    case SFN_STRCOPY:
      return builtins::CopyText(edited, whole(1), whole(2));
    case SFN_STRDEL:
      return builtins::DeleteText(edited, whole(1), whole(2));
    case SFN_STRINS:
      return builtins::InsertText(edited, text(1), whole(2));
    case SFN_STRCHANGE:
      return builtins::ChangeText(edited, text(1), text(2));
    case SFN_STRGET:
      return builtins::CharacterAt(edited, whole(1));
    case SFN_STROFCHAR:
      return builtins::RepeatText(edited, whole(1));
    default:
      return std::string();
  }
}
