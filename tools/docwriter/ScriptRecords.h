// Script records from script text: the lines the player's own parser makes of it, as
// the authoring tool stores them. Apart from the writer itself, which stands alone,
// since this part needs the player's script language.
#pragma once

#include <string>

#include "docwriter/RecordWriter.h"

class CScript;

namespace docwriter {

// The records of a parsed script's lines, in order.
ScriptRecord RecordsOfScript(const CScript& script);
// The records of a script text compiled whole ("\n" between lines).
ScriptRecord ScriptRecordsFromText(const std::string& text);

}  // namespace docwriter
