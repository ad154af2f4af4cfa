#include "support/ScriptText.h"

#include <string>

#include "script/Script.h"

namespace testsupport {

namespace {

docwriter::ScriptRecord Record(const CScript& script) {
  docwriter::ScriptRecord out;
  for (size_t i = 0; i < script.GetCount(); ++i) {
    const CScriptLine& l = *script.GetLine(i);
    docwriter::ScriptLineRecord r;
    r.type = l.m_nType;
    r.target = l.m_strTarget;
    r.argument = l.m_strArgument;
    r.limit = l.m_strLimit;
    r.aux = l.m_strAux;
    r.aux1 = l.m_nAux1;
    r.argCount = l.m_nArgCount;
    r.aux2 = l.m_nAux2;
    r.aux3 = l.m_nAux3;
    out.push_back(r);
  }
  return out;
}

}  // namespace

docwriter::ScriptRecord ScriptFromText(const std::string& text) {
  CScript script;
  script.Compile(text);
  return Record(script);
}

docwriter::ScriptRecord ScriptFromLines(const std::string& text) {
  CScript script;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    auto* line = new CScriptLine;
    if (line->Check(text.substr(start, end - start))) script.AddLine(line);
    else delete line;
    start = end + 1;
  }
  return Record(script);
}

}  // namespace testsupport
