// Scripts and script lines: the parsed form in which the document stores every
// page and object script, and the parser for script text that arrives at run time.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CArchive;

// Values of CScriptLine::m_nType that are statements rather than command ids.
enum StatementKind {
  STMT_ASSIGN = 99,
  STMT_IF = 100,
  STMT_END = 101,
  STMT_FOR = 102,
  STMT_NEXT = 103,
  STMT_ELSE = 104,
  STMT_COMMENT = 200,
};

class CScriptLine {
 public:
  CScriptLine() = default;
  virtual ~CScriptLine() = default;

  // Reads the script-line record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);

  // Recognises the statement kind or command of one line of text.
  bool Parse(const std::string& text);
  // Takes the quoted arguments of a command line into the target and argument.
  bool ParseArguments(const std::string& text);
  // Parse and ParseArguments, reporting a failure in a message box.
  bool Check(const std::string& text);
  // Copies every field except m_strError.
  CScriptLine* CopyFrom(const CScriptLine& other);

  int m_nType = 0;
  std::string m_strTarget;
  std::string m_strArgument;
  std::string m_strLimit;
  std::string m_strAux;
  int m_nAux1 = 0;
  int m_nArgCount = 0;
  int m_nAux2 = 0;
  int m_nAux3 = 0;
  std::string m_strError;
};

class CScript {
 public:
  CScript() = default;
  virtual ~CScript() = default;
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // Reads the script record when loading; storing writes nothing.
  virtual void Serialize(CArchive& ar);
  // Replaces the lines by the parsed lines of a script text.
  bool Compile(const std::string& text);
  // Deletes the current lines and appends a deep copy of the other's lines.
  CScript* CopyFrom(const CScript& other);
  // Appends a line that the script then owns; null is ignored.
  void AddLine(CScriptLine* line);
  void RemoveAll() { m_pLines.clear(); }

  size_t GetCount() const { return m_pLines.size(); }
  CScriptLine* GetLine(size_t i) const { return m_pLines[i].get(); }

  std::vector<std::unique_ptr<CScriptLine>> m_pLines;
  int m_nIfBalance = 0;
};
