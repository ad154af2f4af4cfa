// The parser and checker of script text that arrives at run time: one line at a time
// into a CScriptLine, and a whole text into a CScript.
#include <string>
#include <vector>

#include "platform/win32/MessageBox.h"
#include "script/CmdTable.h"
#include "script/Evaluator.h"
#include "script/Script.h"

namespace {

const char* const kForFormat = "Format is (example): For i=1 To 5";
const char* const kIfFormat = "Format is (example): If (i=1) Then";

// Comparing with fixed characters keeps the result independent of the locale, and a byte above 127
// never counts as a blank.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string TrimLeft(const std::string& s) {
  size_t b = 0;
  while (b < s.size() && IsCSpace(s[b])) ++b;
  return s.substr(b);
}

std::string TrimRight(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && IsCSpace(s[e - 1])) --e;
  return s.substr(0, e);
}

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

// Changes only the letters A to Z and keeps the length, so a position found in the original line
// also fits the lowered one; Parse relies on this when it cuts out the command name.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void ShowMessage(const std::string& text) { platform::AfxMessageBox(text, MB_OK); }

}  // namespace

// Tries the forms in a fixed order and stops at the first that fits. For and If set m_nType before
// they check the rest, so even a failed line tells Compile what it was meant to be. Parse reports
// malformed statements itself; an unknown command only leaves its text in m_strError for Check,
// and a blank line fails silently.
bool CScriptLine::Parse(const std::string& text) {
  const std::string line = Trim(text);
  if (line.empty()) return false;

  if (line[0] == '*') {
    m_nType = STMT_COMMENT;
    m_strTarget.clear();
    m_strArgument = line;
    m_nArgCount = 0;
    return true;
  }

  const std::string lower = Lower(line);
  if (lower == "end") {
    m_nType = STMT_END;
    m_strTarget.clear();
    m_strArgument.clear();
    m_nArgCount = 0;
    return true;
  }
  if (lower == "else") {
    m_nType = STMT_ELSE;
    m_strArgument.clear();
    m_nArgCount = 0;
    return true;
  }

  // For and Next must be written in exactly this case, while End, Else and If are matched in lower
  // case.
  if (StartsWith(line, "For ")) {
    m_nType = STMT_FOR;
    const std::string rest = TrimLeft(line.substr(4));
    // With "For i=1 To 5", rest is "i=1 To 5" and the separator is at 3, so the argument becomes
    // "i=1" and the limit, taken from position 7, "5".
    const size_t to = rest.find(" To ");
    if (to == std::string::npos) {
      ShowMessage(std::string(rest.find("To") == std::string::npos ? "Expecting 'To'\n" : "Incorrect command format\n") +
                  kForFormat);
      // The message has already been shown, so an empty m_strError keeps Check from showing a
      // second one.
      m_strError.clear();
      return false;
    }
    const std::string limit = Trim(rest.substr(to + 4));
    m_strArgument = TrimRight(rest.substr(0, to));
    // A temporary evaluator tests the start and then the limit, so the trial touches no variable
    // of a running script. The limit is skipped after a failed start, which keeps the first error
    // for the report.
    CEvaluator check;
    check.Evaluate(m_strArgument);
    if (!check.HasError()) check.Evaluate(limit);
    if (check.HasError()) {
      ShowMessage(check.GetErrorReport());
      m_strError.clear();
      return false;
    }
    m_strLimit = limit;
    m_nArgCount = 0;
    return true;
  }

  if (StartsWith(line, "Next ")) {
    m_nType = STMT_NEXT;
    m_strTarget.clear();
    // Position 4 is the blank after the word, which Trim removes: "Next i" gives "i".
    m_strArgument = Trim(line.substr(4));
    m_nArgCount = 0;
    return true;
  }

  const size_t eq = line.find('=');
  const size_t paren = line.find('(');
  // The "=" must come before any "(". So "a=(b+1)" is an assignment, while "If (i=1) Then" goes on
  // to the If test below.
  if (eq != std::string::npos && eq > 0 && (paren == std::string::npos || paren > eq)) {
    CEvaluator check;
    check.Evaluate(line);
    if (check.HasError()) {
      ShowMessage(check.GetErrorReport());
      m_strError.clear();
      return false;
    }
    // Set only after the check, unlike For and If, so a failed assignment leaves the type as it
    // was.
    m_nType = STMT_ASSIGN;
    m_strTarget.clear();
    m_strArgument = line;
    m_nArgCount = 0;
    return true;
  }

  if (StartsWith(lower, "if ") || StartsWith(lower, "if(")) {
    m_nType = STMT_IF;
    // The first "(" and the last ")" enclose the condition, so inner brackets stay in it. In "If
    // (i=1) Then" they are at 3 and 7, which leaves the three characters "i=1".
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos) {
      ShowMessage(std::string("If command - missing left bracket.\n") + kIfFormat);
      m_strError.clear();
      return false;
    }
    if (close == std::string::npos) {
      ShowMessage(std::string("If command - missing right bracket.\n") + kIfFormat);
      m_strError.clear();
      return false;
    }
    // A ")" before the first "(" leaves no condition.
    const std::string condition = close > open ? line.substr(open + 1, close - open - 1) : std::string();
    CEvaluator check;
    check.EvaluateCondition(condition);
    if (check.HasError()) {
      m_strError.clear();
      if (line.find("Then", close + 1) != std::string::npos) {
        ShowMessage(std::string("Incorrect command format\n") + kIfFormat);
      } else {
        ShowMessage(check.GetErrorReport());
      }
      return false;
    }
    m_strArgument = condition;
    m_nArgCount = 0;
    return true;
  }

  // A command: the lower-cased text before the first "(", blanks included.
  const std::string name = paren == std::string::npos ? std::string() : lower.substr(0, paren);
  if (const CmdTableEntry* entry = FindCommand(name)) {
    m_nType = entry->nId;
    // The count from the table tells ParseArguments how many quoted arguments to take from the
    // same text.
    m_nArgCount = entry->nArgs;
    return true;
  }
  m_strError = "Unknown function " + name;
  return false;
}

// Must follow a successful Parse, which sets m_nArgCount. A count of 0 leaves the argument that
// Parse stored, a count of 1 fills just the target, and any other count also needs a second quoted
// text.
bool CScriptLine::ParseArguments(const std::string& text) {
  m_strTarget.clear();
  if (m_nArgCount == 0) return true;

  const size_t q1 = text.find('"');
  if (q1 == std::string::npos) {
    m_strError = "Missing ' \" ' before first argument: Command(\"Object\"...";
    return false;
  }
  const std::string s = text.substr(q1 + 1);
  const size_t q2 = s.find('"');
  if (q2 == std::string::npos) {
    m_strError = "Missing ' \" ' after the first argument: Command(\"Object\"...";
    return false;
  }
  m_strTarget = s.substr(0, q2);
  if (m_nArgCount == 1) return true;

  // The second argument runs from the next double quote to the last one, so it may hold
  // double quotes and commas itself.
  const std::string t = s.substr(q2 + 1);
  const size_t open = t.find('"');
  const size_t close = t.rfind('"');
  // Equal positions mean a single quote with no partner. Two adjacent quotes pass and give an
  // empty argument.
  if (open == std::string::npos || close == open) {
    m_strError = "This command needs another argument\n Command(\"ObjName\",\"Argument\")";
    return false;
  }
  // For Command("Box","a,"b"") the quotes used are at 1 and 7 of the remaining text, which gives
  // a,"b" as the argument.
  m_strArgument = t.substr(open + 1, close - open - 1);
  return true;
}

bool CScriptLine::Check(const std::string& text) {
  if (!Parse(text)) {
    if (!m_strError.empty()) ShowMessage(m_strError + "\n" + text);
    return false;
  }
  if (!ParseArguments(text)) {
    ShowMessage(m_strError + "\n" + text);
    return false;
  }
  return true;
}

// Works in two passes: the first checks each line and turns the bad ones into comments, the second
// builds the stored lines and counts the blocks. The lines stay in the script even when the result
// is false.
bool CScript::Compile(const std::string& text) {
  RemoveAll();
  if (text.empty()) return true;

  // Lines end at "\r\n" or at a lone "\n"; a lone "\r" stays in its line.
  std::vector<std::string> lines;
  // The added line end closes the last line too, so the loop needs no special case for text left
  // over.
  std::string rest = text + "\r\n";
  for (;;) {
    const size_t n = rest.find('\n');
    if (n == std::string::npos) break;
    const size_t c = rest.find("\r\n");
    size_t end = n;
    size_t separator = 1;
    // True when the first "\n" belongs to the first "\r\n". In "a\nb\r\n" n is 1 and c is 3, so
    // the cut is at 1 and removes one separator character.
    if (c != std::string::npos && n == c + 1) {
      end = c;
      separator = 2;
    }
    std::string line = Trim(rest.substr(0, end));
    rest.erase(0, end + separator);
    if (!line.empty()) lines.push_back(std::move(line));
  }

  bool result = true;
  int failedIfs = 0;
  int failedFors = 0;
  std::vector<std::string> collected;
  for (const std::string& line : lines) {
    CScriptLine check;
    if (check.Check(line)) {
      collected.push_back(line);
      continue;
    }
    // The wrong line stays as a comment, so the script keeps every line in order.
    collected.push_back("** Error " + line);
    result = false;
    // Works because Parse sets these two types before it can fail; the counts are needed for the
    // balance tests below.
    if (check.m_nType == STMT_IF) ++failedIfs;
    if (check.m_nType == STMT_FOR) ++failedFors;
  }

  m_nIfBalance = 0;
  int forBalance = 0;
  for (const std::string& line : collected) {
    auto* parsed = new CScriptLine;
    // The result can be ignored: a line marked "** Error" starts with "*", so Parse takes it as a
    // comment that neither reports again nor changes a balance.
    parsed->Check(line);
    AddLine(parsed);
    switch (parsed->m_nType) {
      case STMT_IF:
        ++m_nIfBalance;
        break;
      case STMT_END:
        --m_nIfBalance;
        break;
      case STMT_FOR:
        ++forBalance;
        break;
      case STMT_NEXT:
        --forBalance;
        break;
      default:
        break;
    }
  }

  // A failed If or For explains its End or Next, so those do not count as unbalanced.
  if (m_nIfBalance != 0 && m_nIfBalance + failedIfs != 0) {
    // Reached, for example, with two Ifs and one End. One failed If with its End gives -1 + 1 = 0
    // and no message here, though result is already false. Returning now means a For imbalance is
    // not reported as well.
    ShowMessage(m_nIfBalance > 0 ? "Expected 'End' \nYou have more 'If' than 'End' commands."
                                 : "Expected 'If' \nYou have more 'End' than 'If' commands.");
    return false;
  }
  if (forBalance != 0 && forBalance + failedFors != 0) {
    ShowMessage(forBalance > 0 ? "Expected 'Next' \nYou have more 'For' than 'Next' commands."
                               : "Expected 'For' \nYou have more 'Next' than 'For' commands.");
    return false;
  }
  return result;
}
