// The command-line parameters of the player window: at most 16 texts, split from one
// line as the player has always split it.
#pragma once

#include <array>
#include <memory>
#include <string>

class CParamList {
 public:
  static constexpr int kMaxParams = 16;
  // The longest parameter; a longer one ends the parse.
  static constexpr size_t kMaxToken = 1024;

  CParamList() = default;
  ~CParamList() { Clear(); }
  CParamList(const CParamList&) = delete;
  CParamList& operator=(const CParamList&) = delete;

  // Clears the list and splits the line. Blanks and tabs separate parameters outside
  // double quotes; a double quote toggles quoting, and two in a row stand for one
  // double quote, inside quotes or outside. A parameter that reaches 1024 characters
  // ends the parse: it is kept and the rest of the line is ignored. Parameters beyond
  // the sixteenth are dropped.
  void Parse(const char* line);
  void Parse(const std::string& line) { Parse(line.c_str()); }
  // Appends a copy; returns the new count. A full list stays as it is.
  int Add(const char* text);
  void Clear();
  // The item, or null for an index outside the list.
  const char* Get(int index) const;
  int GetCount() const { return m_nCount; }

 private:
  int m_nCount = 0;
  std::array<std::unique_ptr<char[]>, kMaxParams> m_pItems;
};
