// Script records for test documents written from script text: the lines are those the
// player's own parser makes of it, as the authoring tool would have stored them.
#pragma once

#include <string>

#include "docwriter/RecordWriter.h"

namespace testsupport {

// The parsed lines of a script text ("\n" between lines); a line the parser refuses
// shows its message, as compiling does.
docwriter::ScriptRecord ScriptFromText(const std::string& text);
// The same line by line, without the balance checks of a whole script: for scripts whose
// If and End, or For and Next, do not pair up.
docwriter::ScriptRecord ScriptFromLines(const std::string& text);

}  // namespace testsupport
