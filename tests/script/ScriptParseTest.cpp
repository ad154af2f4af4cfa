/*
 * Runs script lines through three levels: Parse on one line, Check on one line, and Compile on a
 * whole text. The tests are mostly tables whose rows give the input, the result and the message
 * box expected. A box's answer is queued before the call that shows it, and the count of pending
 * answers must be back at zero afterwards, which proves that the box appeared. Rows that fail also
 * fix what is left in the line or script, so a change to the state kept after an error shows up
 * here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "script/CmdTable.h"
#include "script/Script.h"

namespace hl = platform::headless;

namespace {

// The format hints end the messages for a wrong For or If, so the expected texts below are built
// from them and change together.
const char* const kForFormat = "Format is (example): For i=1 To 5";
const char* const kIfFormat = "Format is (example): If (i=1) Then";
const std::string kIncorrectIf = std::string("Incorrect command format\n") + kIfFormat;

// A row that fails has its message either in error or in box, not in both; blank text has neither.
// The type is 0 when no kind of line was settled on, but a broken For or If keeps its own type.
struct ParseCase {
  const char* text;
  bool ok;
  int type;
  const char* argument;
  const char* limit;
  int argCount;
  const char* error;  // m_strError afterwards
  std::string box;    // the message box Parse shows itself; empty: none
};

// Parse reports in two ways. Unknown names are only stored in m_strError and left to the caller to
// show, while errors in expressions and in the form of For and If bring up a box at once and leave
// m_strError empty.
TEST(ScriptLineParse, StatementsCommandsAndTheirMessages) {
  // The rows show how far a failing line gets. "For i=(1 To 5" keeps the argument "i=(1" although
  // its bracket is unmatched, and "For i=1 To (5" keeps "i=1" but leaves the limit empty. For an
  // If, the outer brackets must enclose the whole condition: "((a=1) & (b=2))" yields "(a=1) &
  // (b=2)", whereas "(a=1) & (b=2)" loses its first bracket and is refused at "a=1)".
  const ParseCase cases[] = {
      {"", false, 0, "", "", 0, "", ""},
      {" \t\r\n", false, 0, "", "", 0, "", ""},
      {"  * note  ", true, STMT_COMMENT, "* note", "", 0, "", ""},
      {"END", true, STMT_END, "", "", 0, "", ""},
      {"End", true, STMT_END, "", "", 0, "", ""},
      {" end ", true, STMT_END, "", "", 0, "", ""},
      {"eLSe", true, STMT_ELSE, "", "", 0, "", ""},
      {"End If", false, 0, "", "", 0, "Unknown function ", ""},
      {"For i=1 To 5", true, STMT_FOR, "i=1", "5", 0, "", ""},
      {"For   i = 1  To   n", true, STMT_FOR, "i = 1", "n", 0, "", ""},
      {"For i=1 To i+10", true, STMT_FOR, "i=1", "i+10", 0, "", ""},
      {"For i=1 to 5", false, STMT_FOR, "", "", 0, "", std::string("Expecting 'To'\n") + kForFormat},
      {"For i=1 To5", false, STMT_FOR, "", "", 0, "", std::string("Incorrect command format\n") + kForFormat},
      {"For i=(1 To 5", false, STMT_FOR, "i=(1", "", 0, "", "Unmatched braces '()'  Expected ')'\ni=(1 ?????"},
      {"For i=1 To (5", false, STMT_FOR, "i=1", "", 0, "", "Unmatched braces '()'  Expected ')'\n(5 ?????"},
      // A lower-case "for" is an assignment of "1 To 5" to fori.
      {"for i=1 To 5", false, 0, "", "", 0, "", "Syntax Error - Operand missing \nfor i=1 T ?????"},
      {"Next i", true, STMT_NEXT, "i", "", 0, "", ""},
      {"Next   j ", true, STMT_NEXT, "j", "", 0, "", ""},
      {"next i", false, 0, "", "", 0, "Unknown function ", ""},
      {"x = 5", true, STMT_ASSIGN, "x = 5", "", 0, "", ""},
      {"  s$ = 'a' + t$  ", true, STMT_ASSIGN, "s$ = 'a' + t$", "", 0, "", ""},
      {"a[i] = len(x)", true, STMT_ASSIGN, "a[i] = len(x)", "", 0, "", ""},
      {"a = (1", false, 0, "", "", 0, "", "Unmatched braces '()'  Expected ')'\na = (1 ?????"},
      {"if a=1 then", false, 0, "", "", 0, "", "Syntax Error - Operand missing \nif a=1 t ?????"},
      {"If (a=1) Then", true, STMT_IF, "a=1", "", 0, "", ""},
      {"IF(s$ = 'x')", true, STMT_IF, "s$ = 'x'", "", 0, "", ""},
      {"If ((a=1) & (b=2)) Then", true, STMT_IF, "(a=1) & (b=2)", "", 0, "", ""},
      {"If (len(s$) = 3) Then", true, STMT_IF, "len(s$) = 3", "", 0, "", ""},
      {"If (a=1) & (b=2) Then", false, STMT_IF, "", "", 0, "", kIncorrectIf},
      {"If (a=1) & (b=2)", false, STMT_IF, "", "", 0, "",
       "Unmatched braces '()'  : You have more ')' braces than '('\na=1) ?????"},
      {"If a Then", false, STMT_IF, "", "", 0, "", std::string("If command - missing left bracket.\n") + kIfFormat},
      {"If (a=1 Then", false, STMT_IF, "", "", 0, "",
       std::string("If command - missing right bracket.\n") + kIfFormat},
      {"If )a( Then", false, STMT_IF, "", "", 0, "", kIncorrectIf},
      {"Hide(\"Ball\")", true, CMD_HIDE, "", "", 1, "", ""},
      {"HIDE(\"Ball\")", true, CMD_HIDE, "", "", 1, "", ""},
      {"Hide (\"Ball\")", false, 0, "", "", 0, "Unknown function hide ", ""},
      {"Exit()", true, CMD_EXIT, "", "", 0, "", ""},
      {"Exit", false, 0, "", "", 0, "Unknown function ", ""},
      {"Bogus(\"x\")", false, 0, "", "", 0, "Unknown function bogus", ""},
      {"Message(\"a=b\",\"c\")", true, CMD_MESSAGE, "", "", 2, "", ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The answer must be queued before Parse, because the box is shown and answered inside that
    // call.
    if (!c.box.empty()) hl::ExpectMessageBox(IDOK, c.box);
    CScriptLine line;
    EXPECT_EQ(line.Parse(c.text), c.ok);
    EXPECT_EQ(line.m_nType, c.type);
    // Parse counts the arguments but does not store them: Hide("Ball") gives a count of 1 and an
    // empty target. The target is filled in by Check.
    EXPECT_EQ(line.m_strTarget, "");
    EXPECT_EQ(line.m_strArgument, c.argument);
    EXPECT_EQ(line.m_strLimit, c.limit);
    EXPECT_EQ(line.m_nArgCount, c.argCount);
    EXPECT_EQ(line.m_strError, c.error);
    EXPECT_EQ(hl::PendingMessageBoxAnswers(), 0u);
  }
}

TEST(ScriptLineParse, BoxesAreModalWithAnOkButton) {
  hl::ExpectMessageBox(IDOK);
  CScriptLine line;
  line.Parse("For i=1 to 5");
  ASSERT_EQ(hl::ShownMessageBoxes().size(), 1u);
  // The mask keeps just the button bits, so an icon or other flag in the type does not affect the
  // comparison.
  EXPECT_EQ(hl::ShownMessageBoxes()[0].type & MB_TYPEMASK, MB_OK);
}

TEST(ScriptLineParse, ValidationLeavesNothingBehind) {
  // The start assignment of a For is evaluated in a throw-away store, so a line that
  // assigns cannot affect the next one.
  CScriptLine a, b;
  // The two lines are separate objects, so i could reach b only through a store that outlives the
  // first call.
  EXPECT_TRUE(a.Parse("For i=1 To 3"));
  EXPECT_TRUE(b.Parse("x = i"));
  EXPECT_EQ(b.m_strArgument, "x = i");
}

// There is no error column as in ParseCase, because Check shows the stored error itself; box holds
// the complete text, with the script line at its end where Check adds it.
struct CheckCase {
  const char* text;
  bool ok;
  int type;
  const char* target;
  const char* argument;
  std::string box;  // "" when no box is shown
};

// Check goes beyond Parse by cutting the arguments out at the double quotes. In Message("a","b)
// the third quote is also the last, so no second argument can be formed and the box asks for one,
// yet the target "a" is already set. Adjacent third and fourth quotes do count, as an empty
// argument. Exit takes no arguments, so quoted text in its brackets is accepted and dropped.
TEST(ScriptLineCheck, ArgumentsAndMessages) {
  const std::string another = "This command needs another argument\n Command(\"ObjName\",\"Argument\")";
  const std::string missingFirst = "Missing ' \" ' before first argument: Command(\"Object\"...";
  const std::string missingSecond = "Missing ' \" ' after the first argument: Command(\"Object\"...";
  const CheckCase cases[] = {
      {"Hide(\"Ball\")", true, CMD_HIDE, "Ball", "", ""},
      {"Show( \"Ball 2\" )", true, CMD_SHOW, "Ball 2", "", ""},
      {"Message(\"Title\",\"Hello, world\")", true, CMD_MESSAGE, "Title", "Hello, world", ""},
      // The argument runs from the third double quote to the last one.
      {"Message(\"a\",\"b\",\"c\")", true, CMD_MESSAGE, "a", "b\",\"c", ""},
      {"Message(\"a\", x \"\" )", true, CMD_MESSAGE, "a", "", ""},
      {"Exit()", true, CMD_EXIT, "", "", ""},
      {"Exit(\"x\",\"y\")", true, CMD_EXIT, "", "", ""},
      {"x = 1", true, STMT_ASSIGN, "", "x = 1", ""},
      {"Message(\"a\")", false, CMD_MESSAGE, "a", "", another + "\nMessage(\"a\")"},
      {"Message(\"a\",\"b)", false, CMD_MESSAGE, "a", "", another + "\nMessage(\"a\",\"b)"},
      {"Hide(Ball)", false, CMD_HIDE, "", "", missingFirst + "\nHide(Ball)"},
      {"Hide(\"Ball)", false, CMD_HIDE, "", "", missingSecond + "\nHide(\"Ball)"},
      {"End If", false, 0, "", "", "Unknown function \nEnd If"},
      {"Hide (\"Ball\")", false, 0, "", "", "Unknown function hide \nHide (\"Ball\")"},
      {"Exit", false, 0, "", "", "Unknown function \nExit"},
      // Failures that Parse reports itself show one box only.
      {"For i=1 to 5", false, STMT_FOR, "", "", std::string("Expecting 'To'\n") + kForFormat},
      {"If (a=1) & (b=2) Then", false, STMT_IF, "", "", kIncorrectIf},
      {"", false, 0, "", "", ""},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.box.empty()) hl::ExpectMessageBox(IDOK, c.box);
    CScriptLine line;
    EXPECT_EQ(line.Check(c.text), c.ok);
    EXPECT_EQ(line.m_nType, c.type);
    EXPECT_EQ(line.m_strTarget, c.target);
    EXPECT_EQ(line.m_strArgument, c.argument);
    EXPECT_EQ(hl::PendingMessageBoxAnswers(), 0u);
  }
}

// The target is not part of the shape, so a Hide or Show line appears with an empty argument and
// its object name goes unchecked.
struct LineShape {
  int type;
  const char* argument;
};

// The count is asserted first so that the loop cannot index past the script's end. A failed
// assertion leaves this helper only; the calling test carries on.
void ExpectLines(const CScript& script, const std::vector<LineShape>& lines) {
  ASSERT_EQ(script.GetCount(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(script.GetLine(i)->m_nType, lines[i].type);
    EXPECT_EQ(script.GetLine(i)->m_strArgument, lines[i].argument);
  }
}

// The lines are expected for failing texts too, since Compile still fills the script when it
// returns false.
struct CompileCase {
  const char* name;
  std::string text;
  bool ok;
  std::vector<std::string> boxes;
  std::vector<LineShape> lines;
};

// Blank lines produce no entry, while a line that fails is kept in its place as a comment starting
// with "** Error ", so the lines after it keep their order. If with End and For with Next are
// balanced separately.
TEST(ScriptCompile, LinesBalanceAndMessages) {
  const std::string moreIf = "Expected 'End' \nYou have more 'If' than 'End' commands.";
  const std::string moreEnd = "Expected 'If' \nYou have more 'End' than 'If' commands.";
  const std::string moreFor = "Expected 'Next' \nYou have more 'For' than 'Next' commands.";
  const std::string moreNext = "Expected 'For' \nYou have more 'Next' than 'For' commands.";
  const CompileCase cases[] = {
      {"empty", "", true, {}, {}},
      {"blank lines", " \r\n\n\t\r\n  ", true, {}, {}},
      {"one wrong line", "Bogus()", false, {"Unknown function bogus\nBogus()"},
       {{STMT_COMMENT, "** Error Bogus()"}}},
      {"crlf", "x = 1\r\n  y = 2  \r\nHide(\"a\")", true, {},
       {{STMT_ASSIGN, "x = 1"}, {STMT_ASSIGN, "y = 2"}, {CMD_HIDE, ""}}},
      {"lone lf", "x = 1\n  y = 2  \nHide(\"a\")\n", true, {},
       {{STMT_ASSIGN, "x = 1"}, {STMT_ASSIGN, "y = 2"}, {CMD_HIDE, ""}}},
      // A lone "\r" stays inside its line.
      {"lone cr", "Exit()\rShow(\"a\")\r\n", true, {}, {{CMD_EXIT, ""}}},
      {"blocks", "If (a=1) Then\nFor i=1 To 2\n* body\nNext i\nElse\nEnd", true, {},
       {{STMT_IF, "a=1"}, {STMT_FOR, "i=1"}, {STMT_COMMENT, "* body"}, {STMT_NEXT, "i"}, {STMT_ELSE, ""},
        {STMT_END, ""}}},
      {"more If", "If (a=1) Then\nx=1", false, {moreIf}, {{STMT_IF, "a=1"}, {STMT_ASSIGN, "x=1"}}},
      {"more End", "x=1\nEnd\nEnd", false, {moreEnd}, {{STMT_ASSIGN, "x=1"}, {STMT_END, ""}, {STMT_END, ""}}},
      {"more For", "For i=1 To 3\nx=i", false, {moreFor}, {{STMT_FOR, "i=1"}, {STMT_ASSIGN, "x=i"}}},
      {"more Next", "Next i", false, {moreNext}, {{STMT_NEXT, "i"}}},
      // Only the If balance is reported when both are off.
      {"both off", "If (a=1) Then\nFor i=1 To 2", false, {moreIf}, {{STMT_IF, "a=1"}, {STMT_FOR, "i=1"}}},
      // A failed If or For explains its End or Next.
      {"failed If", "If (a=1) & (b=2) Then\nx=1\nEnd", false, {kIncorrectIf},
       {{STMT_COMMENT, "** Error If (a=1) & (b=2) Then"}, {STMT_ASSIGN, "x=1"}, {STMT_END, ""}}},
      {"failed For", "For i=1 to 3\nNext i", false, {std::string("Expecting 'To'\n") + kForFormat},
       {{STMT_COMMENT, "** Error For i=1 to 3"}, {STMT_NEXT, "i"}}},
      // A failed If does not excuse a second extra End.
      {"failed If, two Ends", "If (a=1) & (b=2) Then\nEnd\nEnd", false, {kIncorrectIf, moreEnd},
       {{STMT_COMMENT, "** Error If (a=1) & (b=2) Then"}, {STMT_END, ""}, {STMT_END, ""}}},
      {"wrong lines stay in order", "x=1\nHide(Ball)\ny=2", false,
       {"Missing ' \" ' before first argument: Command(\"Object\"...\nHide(Ball)"},
       {{STMT_ASSIGN, "x=1"}, {STMT_COMMENT, "** Error Hide(Ball)"}, {STMT_ASSIGN, "y=2"}}},
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One Compile call can show several boxes, so all answers are queued up front. A line's own
    // error comes before the balance message, which depends on the whole text.
    for (const std::string& box : c.boxes) hl::ExpectMessageBox(IDOK, box);
    CScript script;
    EXPECT_EQ(script.Compile(c.text), c.ok);
    ExpectLines(script, c.lines);
    EXPECT_EQ(hl::PendingMessageBoxAnswers(), 0u);
  }
}

// The same object is compiled three times, going from four lines to one to none. Appending instead
// of replacing would give five lines after the second call.
TEST(ScriptCompile, CompilingReplacesTheLines) {
  CScript script;
  ASSERT_TRUE(script.Compile("If (a=1) Then\nx=1\nEnd\nExit()"));
  // The single If and its End cancel each other out.
  EXPECT_EQ(script.m_nIfBalance, 0);
  ASSERT_TRUE(script.Compile("Show(\"b\")"));
  ExpectLines(script, {{CMD_SHOW, ""}});
  // ExpectLines does not compare targets, so this is checked here; it shows that Compile extracts
  // the arguments as Check does.
  EXPECT_EQ(script.GetLine(0)->m_strTarget, "b");
  EXPECT_TRUE(script.Compile(""));
  EXPECT_EQ(script.GetCount(), 0u);
}

}  // namespace
