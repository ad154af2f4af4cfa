// One script variable or array element of the evaluator's store.
#pragma once

#include <string>
#include <utility>

// The number of a variable that was created as a string: it has no numeric value.
inline constexpr double VAR_NO_NUMBER = 1e-99;

class CVariable {
 public:
  CVariable(std::string name, double value, std::string text)
      : m_strName(std::move(name)), m_dValue(value), m_strText(std::move(text)) {}

  // The exact name, with the "$" of a string variable and an index in brackets (a[3], t$[2]).
  std::string m_strName;
  // VAR_NO_NUMBER for a variable created as a string.
  double m_dValue;
  // Empty for a variable created as a number.
  std::string m_strText;
};
