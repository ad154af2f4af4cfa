/*
 * Compiles script text with the player's own CScript and copies each parsed line, field by field
 * and in order, into plain records that WriteScript can store, so documents hold what the parser
 * itself made.
 */
#include "docwriter/ScriptRecords.h"

#include "script/Script.h"

namespace docwriter {

ScriptRecord RecordsOfScript(const CScript& script) {
  ScriptRecord out;
  for (size_t i = 0; i < script.GetCount(); ++i) {
    const CScriptLine& l = *script.GetLine(i);
    ScriptLineRecord r;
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

ScriptRecord ScriptRecordsFromText(const std::string& text) {
  CScript script;
  script.Compile(text);
  return RecordsOfScript(script);
}

}  // namespace docwriter
