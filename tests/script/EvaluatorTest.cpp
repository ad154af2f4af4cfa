/*
 * Feeds expressions to the evaluator and checks the value, the error and the variables left in the
 * store. Most tests are tables of cases that RunCases works through with a new evaluator for each
 * row; the others drive an evaluator by hand, mainly where state has to last over several calls.
 * No evaluator here has an owner, so a built-in that depends on one gives 0 or falls back on plain
 * text. Expected values often record behaviour that differs from ordinary arithmetic, so they must
 * not be tidied up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32/Crt.h"
#include "script/Evaluator.h"

namespace {

// A variable given before or expected after an evaluation: numeric, or a string (text).
struct Var {
  // A zero has to be written 0.0 in the rows: a plain 0 converts equally well to a null const
  // char*, and the choice of constructor would be ambiguous.
  Var(const char* n, double v) : name(n), value(v), isString(false) {}
  // The number set here is not compared by ExpectVars. A row that cares about a string variable's
  // number lists the name twice, as in {"s$", "abc"}, {"s$", VAR_NO_NUMBER}.
  Var(const char* n, const char* t) : name(n), value(VAR_NO_NUMBER), text(t), isString(true) {}
  std::string name;
  double value;
  std::string text;
  bool isString;
};

// Selects Evaluate or EvaluateCondition. The difference is what a leading "name =" does: "x = 5"
// on an empty store assigns and gives 5 in the first, but compares and gives 0 in the second.
enum Mode { ASSIGN, COMPARE };

struct Case {
  // Only a pointer, so an expression built at run time must stay alive until RunCases returns.
  const char* expr;
  Mode mode;
  std::vector<Var> given;
  double result;
  const char* message;  // "" for no error
  std::vector<Var> after = {};
  // A size of 0 after reading an unknown name shows that reading does not create the variable.
  int storeSize = -1;           // number of variables afterwards; -1: not checked
  const char* context = nullptr;  // checked when given
};

const double kInf = std::numeric_limits<double>::infinity();

// Messages: the error table's text, a blank, then the detail.
const char* const kSyntax = "Syntax Error ";
const char* const kOperand = "Syntax Error - Operand missing ";
const char* const kOverflow = "Overflow  ";
const char* const kNoClose = "Unmatched braces '()'  Expected ')'";
// A missing "]" shares its table text with a missing ")"; only the detail at the end tells them
// apart.
const char* const kNoCloseSquare = "Unmatched braces '()'  Expected ']'";
const char* const kExtraClose = "Unmatched braces '()'  : You have more ')' braces than '('";
const char* const kMixing =
    " Error:You are trying to mix string and non-string variables.\n"
    "To convert a numeric variable to the string use CHAR(variable)\n"
    "To assign a constant string use: string$='abcdef' not string$=\"abcdef\"";
// Given when an operator follows the string variable, as in "s$ + 1"; the next message is for a
// string variable standing alone, as in "s$".
const char* const kStringPlace = " String on wrong place \nor using string in non-string expression.";
const char* const kStringAlone = " Using String variable in the wrong place \nor as a part of non-string expression..";
const char* const kMissingPlus = " Missing '+' between two strings.";
const char* const kWrongParams = " Wrong number of parameters.";

// The setters do not resolve an index, so a row must give "a[2]" with the number written out, not
// "a[i]".
void Give(CEvaluator& ev, const std::vector<Var>& vars) {
  for (const Var& v : vars) {
    if (v.isString) {
      ev.SetStringVar(v.name, v.text);
    } else {
      ev.SetNumericVar(v.name, v.value);
    }
  }
}

void ExpectVars(const CEvaluator& ev, const std::vector<Var>& vars) {
  for (const Var& v : vars) {
    SCOPED_TRACE(v.name);
    const CVariable* var = ev.FindVariable(v.name);
    // Protects the reads below from null. Inside a helper it leaves only the helper, so the
    // calling test goes on with its next row.
    ASSERT_NE(var, nullptr);
    if (v.isString) {
      EXPECT_EQ(var->m_strText, v.text);
    } else {
      EXPECT_EQ(var->m_dValue, v.value);
    }
  }
}

// NaN is unequal even to itself, hence the separate branch. All else is compared exactly, without
// a tolerance, and -0.0 counts as equal to 0.0; where the sign of a zero matters, a test must look
// at it itself.
void ExpectSame(double expected, double actual) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else {
    EXPECT_EQ(actual, expected);
  }
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode == ASSIGN ? "Evaluate: " : "EvaluateCondition: ") + c.expr);
    // Constructed inside the loop, so that neither variables nor an error pass from one row to the
    // next.
    CEvaluator ev;
    Give(ev, c.given);
    const double r = c.mode == ASSIGN ? ev.Evaluate(c.expr) : ev.EvaluateCondition(c.expr);
    ExpectSame(c.result, r);
    // The flag and the text are checked separately: an empty message requires that no error is set
    // either.
    EXPECT_EQ(ev.HasError(), c.message[0] != '\0');
    EXPECT_EQ(ev.GetErrorMessage(), c.message);
    if (c.context != nullptr) {
      EXPECT_EQ(ev.GetErrorContext(), c.context);
    }
    ExpectVars(ev, c.after);
    if (c.storeSize >= 0) {
      EXPECT_EQ(ev.GetVariableCount(), static_cast<size_t>(c.storeSize));
    }
  }
}

TEST(Evaluator, OperatorsAndPrecedence) {
  // A minus without a left operand counts as 0 minus what follows, also after another operator:
  // "2*-3" is 2*0 - 3 = -3, and "2^-1" is 2^0 - 1 = 0. The fraction of an exponent is dropped, so
  // "2^0.5" has no factor and gives 1. Bitwise operands saturate: 1e10 becomes 2147483647, whose
  // low two bits leave 3. Dividing by zero gives 0 without an error, and "True", unlike "TRUE", is
  // just an unknown variable.
  RunCases({
      {"1+2*3", ASSIGN, {}, 7, ""},
      {"(1+2)*3", ASSIGN, {}, 9, ""},
      {"10-4-3", ASSIGN, {}, 3, ""},
      {"2*3^2", ASSIGN, {}, 18, ""},
      {"7/2", ASSIGN, {}, 3.5, ""},
      {"7/0", ASSIGN, {}, 0, ""},
      {"1+1 & 3", ASSIGN, {}, 2, ""},
      {"1 = 1 & 2", ASSIGN, {}, 0, ""},
      // The power multiplies floor(y) times; a second "^" is left over without an error.
      {"2^3.9", ASSIGN, {}, 8, ""},
      {"2^0.5", ASSIGN, {}, 1, ""},
      {"2^3^2", ASSIGN, {}, 8, ""},
      {"3^0", ASSIGN, {}, 1, ""},
      // "-" never starts a literal: -x is 0 - x, and after another operator it is 0 - ...
      {"-2^2", ASSIGN, {}, -4, ""},
      {"2*-3", ASSIGN, {}, -3, ""},
      {"2^-1", ASSIGN, {}, 0, ""},
      {"-x", ASSIGN, {{"x", 5}}, -5, ""},
      // Bitwise on values truncated to 32-bit integers.
      {"3 & 5", ASSIGN, {}, 1, ""},
      {"3 | 5", ASSIGN, {}, 7, ""},
      {"2.9 & 3", ASSIGN, {}, 2, ""},
      {"3 & 1e10", ASSIGN, {}, 3, ""},
      {"(0-1e10) | 0", ASSIGN, {}, -2147483648.0, ""},
      // Blanks never separate: 2 and 3 form 23.
      {"1+2 3", ASSIGN, {}, 24, ""},
      {"TRUE + 1", ASSIGN, {}, 2, ""},
      {"FALSE", ASSIGN, {}, 0, ""},
      {"True", ASSIGN, {}, 0, "", {}, 0},
  });
}

TEST(Evaluator, Comparisons) {
  // Both orders of a two-sign operator are accepted, "<=" as well as "=<". In a chain the 0 or 1
  // of the first comparison is the next left operand: "3 > 2 > 1" becomes 1 > 1, which is 0.
  RunCases({
      {"1<2", ASSIGN, {}, 1, ""},
      {"2<1", ASSIGN, {}, 0, ""},
      {"2>1", ASSIGN, {}, 1, ""},
      {"1=1", ASSIGN, {}, 1, ""},
      {"1==2", ASSIGN, {}, 0, ""},
      {"1<=1", ASSIGN, {}, 1, ""},
      {"1=<0", ASSIGN, {}, 0, ""},
      {"2>=3", ASSIGN, {}, 0, ""},
      {"3=>3", ASSIGN, {}, 1, ""},
      {"1<>2", ASSIGN, {}, 1, ""},
      {"1><1", ASSIGN, {}, 0, ""},
      {"1 < = 2", ASSIGN, {}, 1, ""},
      // "<<" and ">>" compare nothing: the left value stays.
      {"5<<3", ASSIGN, {}, 5, ""},
      {"5>>9", ASSIGN, {}, 5, ""},
      // A chain compares the first result with the next operand.
      {"1 < 2 < 3", ASSIGN, {}, 1, ""},
      {"3 > 2 > 1", ASSIGN, {}, 0, ""},
      {"a+1 = 3", COMPARE, {{"a", 2}}, 1, ""},
  });
}

TEST(Evaluator, NumberLiterals) {
  // The literal ends where it stops making sense, and the value read so far is kept. For "2a" that
  // is 2 with an error, whose context repeats the text up to and including the "a". A second point
  // or an empty exponent, as in "1.2.3" and "2e", raises no error.
  RunCases({
      {"1.5D3", ASSIGN, {}, 1500, ""},
      {"1.5d3", ASSIGN, {}, 1500, ""},
      {"2e-3", ASSIGN, {}, 0.002, ""},
      {"1 e - 3", ASSIGN, {}, 0.001, ""},
      {"1.2.3", ASSIGN, {}, 1.2, ""},
      {"2e", ASSIGN, {}, 2, ""},
      {"2a", ASSIGN, {}, 2, kOperand, {}, -1, "2a ?????"},
      {"(1)(2)", ASSIGN, {}, 1, kOperand},
      {"(1)x", ASSIGN, {}, 1, kOperand},
      // A point cannot start an operand.
      {".5", ASSIGN, {}, -1, kSyntax},
  });
}

TEST(Evaluator, OverflowClampsAboveOnly) {
  // Only values above 1e301 are cut, and 1e301 itself is still allowed. In "0-1e302" the term
  // 1e302 is cut before the subtraction, giving -1e301 with an error, while "(0-1e301)*10" passes
  // through as -1e302 without one.
  RunCases({
      {"1e302", ASSIGN, {}, 1e301, kOverflow},
      {"1e400", ASSIGN, {}, 1e301, kOverflow},
      {"1e301*10", ASSIGN, {}, 1e301, kOverflow},
      {"1e301", ASSIGN, {}, 1e301, ""},
      {"0-1e302", ASSIGN, {}, -1e301, kOverflow},
      {"(0-1e301)*10", ASSIGN, {}, -1e302, ""},
      // The sum is not limited, only each term.
      {"1e301+1e301", ASSIGN, {}, 2e301, ""},
      {"x = 1e305", ASSIGN, {}, 1e301, kOverflow, {{"x", 1e301}}},
  });
}

// Exponents the player would multiply out for ever end at once with the limit of the
// repeated product.
TEST(Evaluator, HugeExponentsEndWithTheLimitOfTheProduct) {
  // The inner product is about -1e602, which a double holds as minus infinity, and the limit does
  // not act on negative values. Subtracting it from 0 turns it positive.
  const std::string inf = "(0-(0-1e301)*1e301)";  // +infinity: sums are not limited
  // Minus infinity times 0 is NaN.
  const std::string nan = "((0-1e301)*1e301*0)";
  // Named strings, because the cases keep only the c_str() pointers and these must be valid while
  // RunCases runs.
  const std::string minusOneToInf = "(0-1)^" + inf, halfToInf = "0.5^" + inf, twoToNan = "2^" + nan;
  // For a base of -1 or -2 the parity of the exponent decides the sign: 3000000001 is odd and
  // gives -1 or minus infinity, the latter without an error. An infinite exponent of -1 counts as
  // even. A NaN exponent gives 1, the product of no factors.
  RunCases({
      {"0.5^1e10", ASSIGN, {}, 0, ""},
      {"1^1e300", ASSIGN, {}, 1, ""},
      {"(0-1)^3000000001", ASSIGN, {}, -1, ""},
      {"(0-1)^3000000000", ASSIGN, {}, 1, ""},
      {"(0-2)^3000000001", ASSIGN, {}, -kInf, ""},
      {"2^3000000000", ASSIGN, {}, 1e301, kOverflow},
      {minusOneToInf.c_str(), ASSIGN, {}, 1, ""},
      {halfToInf.c_str(), ASSIGN, {}, 0, ""},
      {twoToNan.c_str(), ASSIGN, {}, 1, ""},
      {"2^10", ASSIGN, {}, 1024, ""},
      {"(0-1.5)^65537", ASSIGN, {}, -kInf, ""},
  });
}

// Up to 2^24 factors a power is the repeated product, digit for digit; pow() rounds
// otherwise from the 14th digit on for 1.0001^65537.
TEST(Evaluator, PowersAreTheRepeatedProductUpTo2To24Factors) {
  // 16777216 is 2^24 itself, the largest count still multiplied out; 16777215 lies just below it.
  const struct {
    double x;
    int n;
  } powers[] = {{1.0001, 65537}, {1.0001, 1000003}, {1.00001, 16777216}, {0.99999, 16777215}};
  for (const auto& p : powers) {
    SCOPED_TRACE(p.n);
    double product = 1.0;
    // Starts from 1.0 and multiplies in the same order as the evaluator has to, since another
    // order could round differently and the comparison is exact.
    for (int i = 1; i <= p.n; ++i) product *= p.x;
    CEvaluator ev;
    // Passed as variables, so that the evaluator works on the very same double and no literal has
    // to be read back.
    ev.SetNumericVar("x", p.x);
    ev.SetNumericVar("n", p.n);
    EXPECT_EQ(ev.Evaluate("x^n"), product);
    EXPECT_FALSE(ev.HasError());
  }
  double product = 1.0;
  for (int i = 1; i <= 65537; ++i) product *= 1.0001;
  EXPECT_NE(product, std::pow(1.0001, 65537.0));  // what the short cut would have given

  // Products that stop changing end early with the value the whole loop would reach.
  RunCases({
      {"x^16777216", ASSIGN, {{"x", -1}}, 1, ""},
      {"x^16777215", ASSIGN, {{"x", -1}}, -1, ""},
      {"x^3", ASSIGN, {{"x", -1e200}}, -kInf, ""},  // the sign turns after the infinity
      {"x^4", ASSIGN, {{"x", -1e200}}, 1e301, kOverflow},
      {"x^16777215", ASSIGN, {{"x", -0.5}}, 0, ""},
      {"1^16777216", ASSIGN, {}, 1, ""},
      {"0.5^16777216", ASSIGN, {}, 0, ""},
  });
  CEvaluator ev;
  ev.SetNumericVar("x", -1e-200);
  // The square, 1e-400, is too small for a double and becomes 0. The third factor makes that -0
  // and the fourth +0, a difference an equality check would not show.
  EXPECT_TRUE(std::signbit(ev.Evaluate("x^3")));
  EXPECT_FALSE(std::signbit(ev.Evaluate("x^4")));
}

// Beyond 2^24 factors the product is taken at once.
TEST(Evaluator, HugeExponentsOfAChangingProductEndAtOnce) {
  CEvaluator ev;
  // The result is about e^400, or 5e173, well under the limit of 1e301, so the value itself is
  // tested and not the clamping.
  EXPECT_EQ(ev.Evaluate("1.0000001^4000000000"), std::pow(1.0000001, 4000000000.0));
  EXPECT_FALSE(ev.HasError());
  // 2147483648 is 2^31, one more than a signed 32-bit counter can hold.
  EXPECT_EQ(ev.Evaluate("0.9999999^2147483648"), std::pow(0.9999999, 2147483648.0));
}

TEST(Evaluator, SyntaxErrorsKeepTheValueSoFar) {
  // An operand that cannot be read counts as -1 and the calculation goes on with it: "" gives -1,
  // "1+" gives 1 + -1 = 0 and "*3" gives -1 * 3 = -3. In "x = (1e302" the overflow comes first, so
  // the missing bracket is not reported.
  RunCases({
      {"(1+2", ASSIGN, {}, 3, kNoClose, {}, -1, "(1+2 ?????"},
      {"1+2)", ASSIGN, {}, 3, kExtraClose, {}, -1, "1+2) ?????"},
      {"a[1", ASSIGN, {}, 0, kNoCloseSquare},
      {"a[1]b", ASSIGN, {}, 0, kOperand},
      {"", ASSIGN, {}, -1, kSyntax, {}, -1, " ?????"},
      {"1+", ASSIGN, {}, 0, kSyntax},
      {"*3", ASSIGN, {}, -3, kSyntax},
      // Only the first error counts; the assignment still stores.
      {"x = (1e302", ASSIGN, {}, 1e301, kOverflow, {{"x", 1e301}}},
      {"x = ", ASSIGN, {}, -1, kSyntax, {{"x", -1}}},
      // A name right after a number: "1 To 5" assigned to fori.
      {"fori=1 To 5", ASSIGN, {}, 1, kOperand, {{"fori", 1}}, 1, "fori=1 T ?????"},
  });
}

TEST(Evaluator, DeepNestingEndsWithAnError) {
  CEvaluator ev;
  // A hundred levels must still work, which keeps the depth limit from being set too low.
  EXPECT_EQ(ev.Evaluate(std::string(100, '(') + "7" + std::string(100, ')')), 7);
  EXPECT_FALSE(ev.HasError());
  // At this depth the evaluator has to give up with a syntax error; recursing all the way could
  // exhaust the stack and end the test program.
  ev.Evaluate(std::string(100000, '(') + "7" + std::string(100000, ')'));
  EXPECT_TRUE(ev.HasError());
  EXPECT_EQ(ev.GetErrorMessage(), kSyntax);
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "a=";
  // A chain of assignments nests as well, each right side being evaluated inside the one before
  // it, so it needs a limit just as brackets do.
  ev.Evaluate(chain + "1");
  EXPECT_TRUE(ev.HasError());
}

TEST(Evaluator, NumericVariables) {
  // "a = b = 3" shows both modes. Assigning works from the right and stores 3 twice; comparing
  // works from the left, where two unknown variables are equal, giving 1, and 1 = 3 is 0. Indexes
  // are truncated towards zero, so a[0-1.5] is stored as a[-1]. In "x = 2 =" the missing operand
  // counts as -1, and x receives the result of 2 = -1, which is 0.
  RunCases({
      {"x = 5", ASSIGN, {}, 5, "", {{"x", 5}}, 1},
      {"x = 5", COMPARE, {}, 0, "", {}, 0},
      {"x = 5", COMPARE, {{"x", 5}}, 1, "", {{"x", 5}}, 1},
      {"a = b = 3", ASSIGN, {}, 3, "", {{"a", 3}, {"b", 3}}, 2},
      {"a = b = 3", COMPARE, {}, 0, "", {}, 0},
      {"a = a + 1", ASSIGN, {{"a", 41}}, 42, "", {{"a", 42}}},
      {"n", ASSIGN, {}, 0, "", {}, 0},
      {"a[1+1] = 4", ASSIGN, {}, 4, "", {{"a[2]", 4}}, 1},
      {"a[2.7]", ASSIGN, {{"a[2]", 9}}, 9, ""},
      {"a[i] = 7", ASSIGN, {{"i", 3}}, 7, "", {{"a[3]", 7}}},
      {"a[0-1.5] = 1", ASSIGN, {}, 1, "", {{"a[-1]", 1}}},
      {"my var = 2", ASSIGN, {}, 2, "", {{"myvar", 2}}},
      {"x = 2 =", ASSIGN, {}, 0, kSyntax, {{"x", 0.0}}},
      // A string variable's number.
      {"s", ASSIGN, {{"s", "abc"}}, VAR_NO_NUMBER, ""},
      // Built-in names without brackets are variables.
      {"len = 4", ASSIGN, {}, 4, "", {{"len", 4}}},
      {"mousex", ASSIGN, {{"mousex", 6}}, 6, ""},
      // The value is kept and the text of an existing variable stays.
      {"s = 2", ASSIGN, {{"s", "abc"}}, 2, "", {{"s", "abc"}, {"s", 2}}},
  });
}

TEST(Evaluator, StringExpressions) {
  // A string assignment returns 1 even when it fails, so the message and the stored text carry the
  // verdict. With a missing "+", what was already joined is kept and the last piece read is lost:
  // "'a' + 'b' 'c'" leaves "a", and "'a' 'b'" leaves nothing. After a variable the surplus
  // constant is dropped without an error. An unknown string variable adds nothing and is not
  // created. The CBK_ prefix, which lets a name without "$" be used as text, must be in upper
  // case.
  RunCases({
      {"s$ = 'abc'", ASSIGN, {}, 1, "", {{"s$", "abc"}, {"s$", VAR_NO_NUMBER}}, 1},
      {"s$ = 'it\\'s'", ASSIGN, {}, 1, "", {{"s$", "it's"}}},
      {"s$ = 'a\\\\'", ASSIGN, {}, 1, "", {{"s$", "a\\"}}},
      {"s$ = 'a b  '", ASSIGN, {}, 1, "", {{"s$", "a b  "}}},
      {"s$ = 'a' + 'b' + 'c'", ASSIGN, {}, 1, "", {{"s$", "abc"}}},
      {"s$ = 'a' 'b'", ASSIGN, {}, 1, kMissingPlus, {{"s$", ""}}},
      {"s$ = 'a' + 'b' 'c'", ASSIGN, {}, 1, kMissingPlus, {{"s$", "a"}}},
      {"s$ = 'abc", ASSIGN, {}, 1, " Missing ' on the end of constant string.", {{"s$", ""}}},
      {"s$ = \"abc\"", ASSIGN, {}, 1, kMixing, {{"s$", ""}}},
      {"s$ = x", ASSIGN, {{"x", 1}}, 1, kMixing, {{"s$", ""}}},
      {"s$ = 12", ASSIGN, {}, 1, kMixing, {{"s$", ""}}},
      {"s$ = t$ + 'x'", ASSIGN, {{"t$", "ab"}}, 1, "", {{"s$", "abx"}}},
      {"s$ = 'a' + b$", ASSIGN, {}, 1, "", {{"s$", "a"}}, 1},
      {"s$ = t$ 'x'", ASSIGN, {{"t$", "ab"}}, 1, "", {{"s$", "ab"}}},
      {"s$ = t$[2]", ASSIGN, {{"t$[2]", "q"}}, 1, "", {{"s$", "q"}}},
      {"t$[1+1] = 'z'", ASSIGN, {}, 1, "", {{"t$[2]", "z"}}},
      {"s$ = CBK_PageName", ASSIGN, {{"CBK_PageName", "Intro"}}, 1, "", {{"s$", "Intro"}}},
      {"s$ = 'Page: ' + CBK_PageName", ASSIGN, {{"CBK_PageName", "Intro"}}, 1, "", {{"s$", "Page: Intro"}}},
      {"s$ = CBK_Hour + ':' + CBK_Ratio", ASSIGN, {{"CBK_Hour", 7}, {"CBK_Ratio", 0.25}}, 1, "", {{"s$", "7:0.25"}}},
      {"s$ = CBK_Empty + CBK_Missing", ASSIGN, {{"CBK_Empty", ""}}, 1, "", {{"s$", ""}}},
      {"s$ = cbk_Hour", ASSIGN, {{"cbk_Hour", 7}}, 1, kMixing},
      {"s$ = foo(1)", ASSIGN, {}, 1, "", {{"s$", "foo"}}},
      {"s$ = len('abc')", ASSIGN, {}, 1, "", {{"s$", "len"}}},
      // Without an owner song-list items are empty (path macros: PathMacrosTest).
      {"s$ = <List>2", ASSIGN, {}, 1, "", {{"s$", ""}}},
      {"s$ = <Temp", ASSIGN, {}, 1, " Expecting >", {{"s$", ""}}},
      // A mixing error keeps what follows a "+".
      {"s$ = a + 'b'", ASSIGN, {}, 1, kMixing, {{"s$", "b"}}},
      // A string variable used as a number.
      {"s$", ASSIGN, {{"s$", "a"}}, 0, kStringAlone},
      {"s$ + 1", ASSIGN, {{"s$", "a"}}, 1, kStringPlace},
      {"s$ < 'b'", ASSIGN, {{"s$", "a"}}, 0, kStringPlace},
  });
}

TEST(Evaluator, StringComparisons) {
  const std::vector<Var> abc = {{"s$", "abc"}};
  // An unknown string variable equals the empty text and is not created by the comparison.
  // Capitals sort before small letters, so "abc" is greater than "B". The byte E9 is 233 when
  // unsigned and thus above "z", 122; as a signed char it would fall below.
  RunCases({
      {"s$ = 'abc'", COMPARE, abc, 1, "", {{"s$", "abc"}}, 1},
      {"s$ = 'abd'", COMPARE, abc, 0, "", {{"s$", "abc"}}, 1},
      {"s$ = ''", COMPARE, {}, 1, "", {}, 0},
      {"s$ < 'b'", COMPARE, abc, 1, ""},
      {"s$ < 'ab'", COMPARE, abc, 0, ""},
      {"s$ > 'B'", COMPARE, abc, 1, ""},
      {"s$ <> 'abc'", COMPARE, abc, 0, ""},
      {"s$ >< 'x'", COMPARE, abc, 1, ""},
      {"s$ << 'x'", COMPARE, abc, 1, ""},
      {"s$ > 'z'", COMPARE, {{"s$", "\xE9"}}, 1, ""},  // bytes compare unsigned
      // "<=" is no string operator: the "=" starts the string expression.
      {"s$ <= 'b'", COMPARE, abc, 0, kMixing},
      {"s$ = 'abc' & 1", COMPARE, abc, 0, kMissingPlus},
  });
}

TEST(Evaluator, BuiltinsWithoutOwner) {
  // The number of arguments is checked even when nobody can answer the call. int, abs, val and rnd
  // work without an owner. abs drops the fraction too, so -2.7 gives 2, and it stops at 2147483647
  // instead of wrapping round. val reads the number at the start of a text: '12abc' gives 12.
  RunCases({
      {"len('abc')", ASSIGN, {}, 0, ""},
      {"LEN('abc') + 1", ASSIGN, {}, 1, ""},
      {"pos(b,'abc')", ASSIGN, {}, 0, ""},
      {"mousex()", ASSIGN, {}, 0, ""},
      {"mousex( 1, 2 ) + 2", ASSIGN, {}, 2, ""},
      {"strtofile(a,b,c,d)", ASSIGN, {}, 0, ""},
      {"pos('abc')", ASSIGN, {}, 0, kWrongParams},
      {"strtofile(a,b,c)", ASSIGN, {}, 0, kWrongParams},
      {"len('abc'", ASSIGN, {}, 0, " Expecting )"},
      {"len('abc )", ASSIGN, {}, 0, " Expecting '"},
      {"int(0-2.7)", ASSIGN, {}, -2, ""},
      {"abs(0-2.7)", ASSIGN, {}, 2, ""},
      {"Int (2.5) * 2", ASSIGN, {}, 4, ""},
      {"int(1e10)", ASSIGN, {}, 2147483647, ""},
      {"int(0-1e10)", ASSIGN, {}, -2147483648.0, ""},
      {"abs(0-1e10)", ASSIGN, {}, 2147483647, ""},
      {"int(2.5", ASSIGN, {}, 2, kNoClose},
      {"int(2)x", ASSIGN, {}, 2, kOperand},
      {"val('12abc')", ASSIGN, {}, 12, ""},
      {"val('abc')", ASSIGN, {}, 0, ""},
      {"val('1.5d2') + 1", ASSIGN, {}, 151, ""},
      {"val(t$)", ASSIGN, {{"t$", "7"}}, 7, ""},
      {"val('12'", ASSIGN, {}, 12, " Expecting: ')'"},
      {"s$ = low('ABC')", ASSIGN, {}, 1, "", {{"s$", "ABC"}}},
      {"s$ = upp(t$)", ASSIGN, {{"t$", "ab"}}, 1, "", {{"s$", "ab"}}},
      {"s$ = extractname(t$)", ASSIGN, {{"t$", "ab"}}, 1, "", {{"s$", "t$"}}},
      {"s$ = strget('abc',1)", ASSIGN, {}, 1, "", {{"s$", ""}}},
      {"s$ = strcopy('abc')", ASSIGN, {}, 1, kWrongParams, {{"s$", ""}}},
      {"s$ = CHAR(5) + 'x'", ASSIGN, {}, 1, "", {{"s$", "x"}}},
  });
}

TEST(Evaluator, RndDrawsFromTheRunTimeGenerator) {
  CEvaluator ev;
  // Must follow the construction of the evaluator, which seeds the generator itself and would undo
  // this.
  platform::CrtSrand(1);  // 41, 18467, 6334, ...
  EXPECT_EQ(ev.Evaluate("rnd(32767)"), 41);
  EXPECT_EQ(ev.Evaluate("rnd(32767)"), 18467);
  // 6334 / 32767 * 3 is about 0.58; with 0.5 added it is 1.08, cut to 1.
  EXPECT_EQ(ev.Evaluate("rnd(3)"), 1);  // 6334 of 32767 times 3, plus 0.5
  for (int i = 0; i < 200; ++i) {
    const double r = ev.Evaluate("rnd(10)");
    // Both ends belong to the range: the largest draw gives 10.5, which is cut to 10.
    ASSERT_TRUE(r >= 0 && r <= 10 && r == std::floor(r)) << r;
  }
}

TEST(Evaluator, EveryEvaluatorReseedsTheRandomGeneratorFromTheTime) {
  // Seeded with the time in seconds, then three numbers drawn.
  std::time_t t0, t1;
  int next;
  // Repeats until the clock shows the same second before and after, as only then is the seed that
  // the constructor used known for certain.
  do {
    t0 = std::time(nullptr);
    CEvaluator ev;
    next = platform::CrtRand();
    t1 = std::time(nullptr);
  } while (t0 != t1);
  // Replays the same sequence: the loop below throws away the three numbers the constructor drew,
  // and the fourth has to match.
  platform::CrtSrand(static_cast<unsigned int>(t0));
  for (int i = 0; i < 3; ++i) platform::CrtRand();
  EXPECT_EQ(next, platform::CrtRand());
}

TEST(Evaluator, ErrorsAreClearedByTheNextEvaluation) {
  CEvaluator ev;
  ev.Evaluate("(1");
  ASSERT_TRUE(ev.HasError());
  // The report is the message, a line break and then the context, which marks the place of the
  // error with question marks.
  EXPECT_EQ(ev.GetErrorReport(), std::string(kNoClose) + "\n(1 ?????");
  EXPECT_EQ(ev.Evaluate("1"), 1);
  EXPECT_FALSE(ev.HasError());
  EXPECT_EQ(ev.GetErrorMessage(), "");
}

TEST(Evaluator, NumberToTextAsTheWindowsRunTimePrints) {
  struct Row {
    double value;
    const char* text;
  };
  // Fifteen significant digits are kept, so 1e15 + 0.5 loses its half and changes to exponent
  // form. Exponents have at least three digits. The rows around 2147483647 check that whole
  // numbers print alike on both sides of the 32-bit limit, and the last two rows differ only in
  // the sign of the NaN.
  const Row rows[] = {
      {3, "3"},
      {0.1, "0.1"},
      {VAR_NO_NUMBER, "1e-099"},
      {3e9, "3000000000"},
      {1e20, "1e+020"},
      {-0.5, "-0.5"},
      {-0.0, "0"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648"},
      {1.0 / 3.0, "0.333333333333333"},
      {123456.789, "123456.789"},
      {1e15 + 0.5, "1e+015"},
      {1.5e-5, "1.5e-005"},
      {1e100, "1e+100"},
      {-2.5e-300, "-2.5e-300"},
      {kInf, "1.#INF"},
      {-kInf, "-1.#INF"},
      {std::numeric_limits<double>::quiet_NaN(), "1.#QNAN"},
      {-std::numeric_limits<double>::quiet_NaN(), "-1.#IND"},
  };
  for (const Row& r : rows) EXPECT_EQ(CEvaluator::NumberToText(r.value), r.text) << r.value;
}

TEST(Evaluator, CanonicalNames) {
  CEvaluator ev;
  ev.SetNumericVar("i", 3);
  // Stored with its leading blank, because blanks inside the brackets belong to the name: "a[ j]"
  // finds this variable, whereas "a[ i ]" looks for " i " and falls back to 0.
  ev.SetNumericVar(" j", 4);
  // The text "9" could pass for an index, but an index uses the variable's number; that is
  // VAR_NO_NUMBER, which is truncated to 0.
  ev.SetStringVar("s$", "9");
  struct Row {
    const char* name;
    const char* canonical;
  };
  const Row rows[] = {
      {"a", "a"},
      {"a[2]", "a[2]"},
      {"a[i]", "a[3]"},
      {"a[2.9]", "a[2]"},
      {"a[-1.5]", "a[-1]"},
      {"a[1e1]", "a[10]"},
      {"a[ 2 ]", "a[2]"},
      {"a[ i ]", "a[0]"},   // blanks stay part of the name, which is no variable
      {"a[ j]", "a[4]"},
      {"a[x]", "a[0]"},
      {"a[i+1]", "a[0]"},   // never an expression
      {"a[s$]", "a[0]"},    // a string variable has no number
      {"t$[i]", "t$[3]"},
      {"t[i]$", "t$[3]"},
      {"a[1]tail", "a[1]"},
      {"a]b[c]", "a]b[c]"},
      {"a[", "a["},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(ev.CanonicalName(r.name), r.canonical) << r.name;
}

TEST(Evaluator, StoreSettersAndGetters) {
  CEvaluator ev;
  // The setters return whether the variable already existed, so the first call gives false and the
  // second true.
  EXPECT_FALSE(ev.SetNumericVar("n", 2));
  EXPECT_TRUE(ev.SetNumericVar("n", 3));
  EXPECT_FALSE(ev.SetStringVar("t$[3]", "x"));
  EXPECT_TRUE(ev.SetStringVar("t$[3]", "y"));
  ev.SetNumericVar("i", 3);
  // Setters take the name as it is; names compare exactly, case included.
  EXPECT_FALSE(ev.SetNumericVar("a[i]", 1));
  EXPECT_FALSE(ev.SetNumericVar("N", 1));

  // A value that no variable here holds, so an output left untouched can be recognised.
  double v = -7;
  EXPECT_TRUE(ev.GetNumericVar("n", v));
  EXPECT_EQ(v, 3);
  EXPECT_TRUE(ev.GetNumericVar("t$[i]", v));
  EXPECT_EQ(v, VAR_NO_NUMBER);
  v = -7;
  // A failed numeric read leaves the output alone, while a failed string read, further down,
  // empties it. Callers may not treat the two alike.
  EXPECT_FALSE(ev.GetNumericVar("missing", v));
  EXPECT_EQ(v, -7);

  std::string text = "old";
  // The "$" may follow the brackets: "t[i]$" is resolved to t$[3].
  EXPECT_TRUE(ev.GetStringVar("t[i]$", text));
  EXPECT_EQ(text, "y");
  EXPECT_TRUE(ev.GetStringVar("n", text));
  EXPECT_EQ(text, "");
  text = "old";
  EXPECT_FALSE(ev.GetStringVar("missing$", text));
  EXPECT_EQ(text, "");

  // A string setter leaves the number of a numeric variable, and the other way round.
  ev.SetStringVar("n", "txt");
  ev.SetNumericVar("t$[3]", 5);
  EXPECT_EQ(ev.FindVariable("n")->m_dValue, 3);
  EXPECT_EQ(ev.FindVariable("t$[3]")->m_strText, "y");

  // Creation order.
  const char* const order[] = {"n", "t$[3]", "i", "a[i]", "N"};
  // Stops on a wrong count, so that the loop does not ask for a variable beyond the end of the
  // store.
  ASSERT_EQ(ev.GetVariableCount(), std::size(order));
  for (size_t k = 0; k < std::size(order); ++k) EXPECT_EQ(ev.GetVariable(k).m_strName, order[k]);
}

}  // namespace
