/*
 * Makes document records from script text, either by converting the whole text at once or by
 * parsing each line separately into a temporary script.
 */
#include "support/ScriptText.h"

#include <string>

#include "docwriter/ScriptRecords.h"
#include "script/Script.h"

namespace testsupport {

docwriter::ScriptRecord ScriptFromText(const std::string& text) { return docwriter::ScriptRecordsFromText(text); }

docwriter::ScriptRecord ScriptFromLines(const std::string& text) {
  CScript script;
  size_t start = 0;
  // The <= also passes on the empty piece after a final newline: "A\n" gives "A" and then "".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    auto* line = new CScriptLine;
    if (line->Check(text.substr(start, end - start))) script.AddLine(line);
    else delete line;
    start = end + 1;
  }
  return docwriter::RecordsOfScript(script);
}

}  // namespace testsupport
