// The script language's expression engine and, in the same object, the store of all
// script variables. Expressions are parsed by recursive descent over one-character
// tokens and computed in doubles; string expressions are evaluated where a string is
// expected (after a string variable's "=").
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/Builtins.h"
#include "script/Variable.h"

class IEvaluatorHost;

// Error codes the evaluator raises (index into EvalErrorTable).
enum EvalError {
  EVERR_NONE = 0,
  EVERR_SYNTAX = 1,
  EVERR_BRACES = 4,
  EVERR_OPERAND = 5,
  EVERR_STRING = 10,
  EVERR_PARAMETERS = 11,
  EVERR_OVERFLOW = 23,
};

inline constexpr int EVAL_ERROR_COUNT = 24;
extern const char* const EvalErrorTable[EVAL_ERROR_COUNT];

class CEvaluator {
 public:
  // Also reseeds the C random generator from the time and draws three numbers.
  CEvaluator();
  ~CEvaluator();
  CEvaluator(const CEvaluator&) = delete;
  CEvaluator& operator=(const CEvaluator&) = delete;

  // The player window; without one, built-ins give their empty results and "<List>"
  // items nothing.
  void SetOwner(IEvaluatorHost* owner) { m_pOwner = owner; }
  IEvaluatorHost* GetOwner() const { return m_pOwner; }

  // Evaluates in assign mode: a variable name followed by "=" is assigned. The result is
  // the assigned value of a numeric assignment, 1.0 after a string assignment.
  double Evaluate(const std::string& text);
  // The same with every "=" comparing; nothing is assigned.
  double EvaluateCondition(const std::string& text);

  // The first error of the last evaluation.
  bool HasError() const { return m_bError; }
  const std::string& GetErrorMessage() const { return m_strErrorMsg; }
  const std::string& GetErrorContext() const { return m_strErrorContext; }
  // Message, "\n" and context: what a caller shows for an error.
  std::string GetErrorReport() const { return m_strErrorMsg + "\n" + m_strErrorContext; }
  // Records an error unless one is already latched. Without a context the context is
  // the expression up to the current position followed by " ?????".
  void ReportError(int code, const std::string& detail, const std::string& context = std::string());

  // Setters take the name as it is; TRUE when the variable existed, else it is appended.
  // A string variable created here has the number VAR_NO_NUMBER; a numeric one an empty text.
  bool SetStringVar(const std::string& name, const std::string& text);
  bool SetNumericVar(const std::string& name, double value);
  // Getters make the name canonical first. GetStringVar gives the empty text when there
  // is no such variable; GetNumericVar leaves `value` untouched then.
  bool GetStringVar(const std::string& name, std::string& text) const;
  bool GetNumericVar(const std::string& name, double& value) const;
  // name[i] (i a number or a numeric variable's name) becomes name[%d]; t$[i] and t[i]$
  // become t$[%d]. Names without brackets stay as they are.
  std::string CanonicalName(const std::string& name) const;

  // The store, in creation order, and a lookup by exact name (null when absent).
  size_t GetVariableCount() const { return m_pVariables.size(); }
  const CVariable& GetVariable(size_t i) const { return *m_pVariables[i]; }
  const CVariable* FindVariable(const std::string& exactName) const;

  // The readings of a built-in's raw argument text:
  //  - text: the text of the string variable of that (canonical) name, else the
  //    argument itself; a numeric variable's name gives its empty text;
  //  - whole number: the numeric variable's value truncated toward zero, else atoi of
  //    the argument, both saturated to the int range;
  //  - number: the numeric variable's value, else atof of the argument;
  //  - path: the text with its path macros expanded (the owner's, else the process's).
  std::string ArgumentText(const std::string& arg) const;
  int ArgumentWhole(const std::string& arg) const;
  double ArgumentNumber(const std::string& arg) const;
  std::string ArgumentPath(const std::string& arg) const;

  // Numbers as scripts see them: "%d" when the value is a whole 32-bit number, else
  // "%.15g" as the Windows run-time prints it (platform::CrtFormatG15).
  static std::string NumberToText(double value);

 private:
  double Run(const std::string& text, bool compareMode);

  // Tokens.
  void NextChar();
  void NextRawChar();
  bool TokenIs(char c) const { return !m_strToken.empty() && m_strToken[0] == c; }
  bool AtEnd() const { return m_strToken.empty(); }
  bool TokenIsNameChar() const;
  bool TokenIsNameOrDigit() const;
  bool TokenHasDigit() const;
  void CheckOperandAfter();

  // Numeric expressions, lowest precedence first.
  double ParseLogical();
  double ParseComparison();
  double ParseSum();
  double ParseTerm();
  double ParsePower();
  double ParseFactor();
  double ParseNumber();
  double ParseBracketed();
  double EvaluatePrimary();
  double StringVariableInNumeric(const std::string& name);
  int ParseSubscript();
  std::string CollectName();

  // String expressions.
  std::string EvaluateString();
  std::string QuotedConstant(bool& ok);
  std::string StringOperand();
  std::string AngleBracketText();
  std::string StringVariableText(const std::string& name);
  // Path macros of a constant or an angle-bracket text: the owner's, else the process's.
  std::string ExpandMacros(const std::string& text) const;

  // Built-ins.
  bool ParseArguments(int count, std::vector<std::string>& args);
  double CallNumericBuiltin(int fn);
  std::string CallStringBuiltin(int fn);
  // The built-ins that need nothing but their arguments, with an owner present.
  double ScriptNumericBuiltin(int fn, const std::vector<std::string>& args);
  std::string ScriptStringBuiltin(int fn, const std::vector<std::string>& args);

  CVariable* Find(const std::string& exactName) const;

  std::string m_strToken;
  std::string m_strExpr;
  int m_nPos = 0;
  bool m_bError = false;
  bool m_bCompareMode = false;
  IEvaluatorHost* m_pOwner = nullptr;
  std::string m_strErrorMsg;
  std::string m_strErrorContext;
  std::vector<std::unique_ptr<CVariable>> m_pVariables;
  // The store by exact name, so that lookups do not walk the list.
  std::unordered_map<std::string, CVariable*> m_index;
  // Nesting of the current evaluation, to stop expressions that would exhaust the stack.
  int m_nDepth = 0;
};
