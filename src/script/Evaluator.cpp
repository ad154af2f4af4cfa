/*
 * Evaluates a script expression by recursive descent directly over its characters and keeps the
 * variables that expressions read and assign. Run resets the parse state, loads the first token
 * and descends from & and | through comparison, sum, term and power to a factor; string
 * expressions form a second grammar, entered from string variables and val, which comes back to
 * the numeric one for subscripts. The parsers share one current token and one position: each
 * starts on its own first token and leaves the first one it does not use. An error does not stop
 * the parse: the first one is recorded and a value still comes back. Variables outlive a run.
 */
#include "script/Evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/win32/Crt.h"
#include "platform/win32/Gdi.h"
#include "script/EvaluatorHost.h"
#include "script/Limits.h"
#include "script/PathMacros.h"

// Indexed by error code in ReportError, which puts a space and the detail after the text. The
// empty entries hold the places of their codes; removing one would shift the messages after it.
const char* const EvalErrorTable[EVAL_ERROR_COUNT] = {
    " -- no error --",
    "Syntax Error",
    "Invalid number of arguments",
    "Unmatch brackets '[]'",
    "Unmatched braces '()'",
    "Syntax Error - Operand missing",
    "Division by zero",
    "Expected end of Function arguments ')'",
    "Variable not found :",
    "Variable not found :",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Defined function is empty",
    "User Aborted",
    "Error, degree of the polynomial must be n>=0",
    "Error, argument in Bessel function must be x>0",
    "fact(): Error, negative argument",
    "Overflow ",
};

namespace {

// Values above this end a term as an overflow.
constexpr double kOverflowLimit = 1e301;
// rnd scales the generator's 0..32767 by the single-precision value nearest to 1/32767.
constexpr double kRndScale = 3.0518509447574615e-05;

const char* const kMixingDetail =
    "Error:You are trying to mix string and non-string variables.\n"
    "To convert a numeric variable to the string use CHAR(variable)\n"
    "To assign a constant string use: string$='abcdef' not string$=\"abcdef\"";

// The characters that end a name: digits, operators, brackets and punctuation.
const std::array<bool, 256> kNotName = [] {
  // The space is not listed and NextChar skips it, so "my var" and "myvar" are one name. The
  // double quote is not listed either: "abc" in double quotes collects as a name and, as a string
  // operand, ends in the mixing error.
  std::array<bool, 256> t{};
  for (const char* p = "0123456789(){}[]<>+-*/=&^%$#@?!:.,;'|~`\\"; *p; ++p) t[static_cast<unsigned char>(*p)] = true;
  return t;
}();

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsCSpace(s[b])) ++b;
  while (e > b && IsCSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// These letters continue a literal in ParseNumber, so 2e3 and 2d3 are each collected whole before
// the conversion.
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// 1.0 multiplied by x once for each whole number from 1 up to y. The loop stops early
// where the factors left cannot change the result: a product of 0, an infinity or a NaN
// keeps its size (a negative x still turns the sign of the first two), a product that
// one more factor leaves as it is stays so, and one that two more factors bring back
// (x = -1) alternates, so the parity of the factors left decides. Far beyond what a
// script multiplies out, the product is taken as pow() gives it: infinity, 0, 1 or -1
// by parity for the exponents that would never finish one by one.
double RepeatedProduct(double x, double y) {
  // Written as a negation so that a NaN exponent gives 1 too, like any exponent below 1.
  if (!(y >= 1.0)) return 1.0;
  // The floor matches the cast below, so a fraction counts on neither path: 2^2.9 is 4.
  // kMaxExactPower has to stay within the int range for that cast.
  if (y > scriptlimits::kMaxExactPower) return std::pow(x, std::floor(y));
  const int n = static_cast<int>(y);
  // NaN equals nothing, so the alternation test cannot succeed before there is a real earlier
  // product.
  double before = std::numeric_limits<double>::quiet_NaN();  // the product one factor ago
  double r = 1.0;
  for (int i = 1; i <= n; ++i) {
    const double next = r * x;
    // Zeros and infinities keep their size; a negative x still turns their sign.
    if (next == 0.0 || std::isinf(next)) return x < 0.0 && (n - i) % 2 != 0 ? -next : next;
    if (std::isnan(next) || next == r) return next;
    // For x = -1 and n = 5, the second factor gives 1, which equals the product before last; three
    // factors are left, an odd number, so the result is r, -1.
    if (next == before) return (n - i) % 2 == 0 ? next : r;
    before = r;
    r = next;
  }
  return r;
}

// strtok's cut of `raw` at `delim`, from `pos`: leading delimiters skipped; false when
// nothing is left.
bool NextPiece(const std::string& raw, size_t& pos, char delim, std::string& piece) {
  while (pos < raw.size() && raw[pos] == delim) ++pos;
  // Because leading delimiters are skipped, no piece is ever empty: "a,,b" cut at ',' gives "a"
  // and then "b".
  if (pos >= raw.size()) return false;
  const size_t end = raw.find(delim, pos);
  if (end == std::string::npos) {
    piece = raw.substr(pos);
    pos = raw.size();
  } else {
    piece = raw.substr(pos, end - pos);
    // The closing delimiter is consumed, so the next call may cut at another one: "a,b)" gives "a"
    // at ',' and then "b" at ')'.
    pos = end + 1;
  }
  return true;
}

// Counts one level of nesting while it lives, so early returns lower the count as well. A copy
// would lower it twice, hence the deleted copy operations.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
  ~DepthGuard() { --m_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& m_depth;
};

}  // namespace

CEvaluator::CEvaluator() {
  // The seed is the time in whole seconds, so evaluators created within the same second seed the
  // generator alike.
  platform::CrtSrand(static_cast<unsigned int>(std::time(nullptr)));
  for (int i = 0; i < 3; ++i) (void)platform::CrtRand();
}

CEvaluator::~CEvaluator() = default;

// In this mode "=" after a variable name assigns: x=5 stores 5 and yields 5.
double CEvaluator::Evaluate(const std::string& text) { return Run(text, false); }

// In this mode "=" compares: x=5 leaves x alone and yields 1 or 0.
double CEvaluator::EvaluateCondition(const std::string& text) {
  const double v = Run(text, true);
  m_bCompareMode = false;
  return v;
}

// Not reentrant: text, position and mode belong to the object. An owner that gets *this during a
// built-in call would lose the outer parse by starting another evaluation on it.
double CEvaluator::Run(const std::string& text, bool compareMode) {
  m_bCompareMode = compareMode;
  m_strToken.clear();
  // NextChar stops skipping blanks at the last character, so a trailing space would become a token
  // and count as a name character; trimming first prevents that.
  m_strExpr = Trim(text);
  m_bError = false;
  m_strErrorMsg.clear();
  m_strErrorContext.clear();
  m_nPos = 0;
  m_nDepth = 0;
  NextChar();
  const double v = ParseLogical();
  // An opened bracket consumes its own ')', so one that is still current here has no partner.
  if (TokenIs(')')) ReportError(EVERR_BRACES, " : You have more ')' braces than '('");
  return v;
}

void CEvaluator::ReportError(int code, const std::string& detail, const std::string& context) {
  // The first error wins, since later ones are often its consequences. Callers can therefore
  // report a general error after a more exact one without hiding it.
  if (m_bError) return;
  if (code < 0 || code >= EVAL_ERROR_COUNT) code = EVERR_SYNTAX;
  m_bError = true;
  m_strErrorMsg = std::string(EvalErrorTable[code]) + " " + detail;
  if (!context.empty()) {
    m_strErrorContext = context;
  } else {
    const size_t pos = std::min(static_cast<size_t>(m_nPos), m_strExpr.size());
    m_strErrorContext = m_strExpr.substr(0, pos) + " ?????";
  }
}

// ---- tokens ----

void CEvaluator::NextChar() {
  const int n = static_cast<int>(m_strExpr.size());
  if (m_nPos >= n) {
    // The empty token marks the end of the text. The position stays at the length, so further
    // calls change nothing.
    m_strToken.clear();
    return;
  }
  char c = m_strExpr[m_nPos++];
  while ((c == ' ' || c == '\t') && m_nPos < n) c = m_strExpr[m_nPos++];
  m_strToken.assign(1, c);
}

// Keeps blanks, which NextChar would drop; the inside of a quoted constant is read with it.
void CEvaluator::NextRawChar() {
  if (m_nPos >= static_cast<int>(m_strExpr.size())) {
    m_strToken.clear();
    return;
  }
  m_strToken.assign(1, m_strExpr[m_nPos++]);
}

bool CEvaluator::TokenIsNameChar() const {
  // The cast keeps bytes above 127 from becoming negative indexes; they count as name characters.
  return !m_strToken.empty() && !kNotName[static_cast<unsigned char>(m_strToken[0])];
}

bool CEvaluator::TokenHasDigit() const { return !m_strToken.empty() && IsDigit(m_strToken[0]); }

bool CEvaluator::TokenIsNameOrDigit() const { return TokenIsNameChar() || TokenHasDigit(); }

// A name, "_" or "(" directly after a number, a ")" or a "]" is an operand without operator.
void CEvaluator::CheckOperandAfter() {
  // Catches input such as "2x" or "(1)(2)", where an operator is missing between two operands.
  if (TokenIsNameChar() || TokenIs('(')) ReportError(EVERR_OPERAND, "");
}

// ---- numeric expressions ----

double CEvaluator::ParseLogical() {
  DepthGuard guard(m_nDepth);
  // Brackets, subscripts and assigned numbers all recurse through this function, so one check here
  // bounds the stack.
  if (m_nDepth > scriptlimits::kMaxDepth) {
    ReportError(EVERR_SYNTAX, "");
    // Jumping to the end and clearing the token makes the loops of the outer levels stop, so the
    // whole nest unwinds without reading more.
    m_nPos = static_cast<int>(m_strExpr.size());
    m_strToken.clear();
    return 0.0;
  }
  double v = ParseComparison();
  // & and | have equal rank and go left to right: 1|0&0 is (1|0)&0, which is 0. The right side is
  // parsed even when the left decides the result, so an assignment in it takes place.
  while (TokenIs('&') || TokenIs('|')) {
    const char op = m_strToken[0];
    NextChar();
    const double r = ParseComparison();
    const int a = platform::SaturateToInt(v);
    const int b = platform::SaturateToInt(r);
    // The operators work on bits, not on truth values: 6&3 is 2, and 4&3 is 0 although both sides
    // are nonzero.
    v = static_cast<double>(op == '&' ? (a & b) : (a | b));
  }
  return v;
}

double CEvaluator::ParseComparison() {
  double v = ParseSum();
  // A chain compares the earlier result with the next value: 3>2>1 is 1>1, which gives 0.
  while (TokenIs('<') || TokenIs('>') || TokenIs('=')) {
    const char first = m_strToken[0];
    // 0 stands for an operator of one character. Tokens are single characters, so the second half
    // of "<=" arrives as a token of its own.
    char second = 0;
    NextChar();
    if (TokenIs('=') || TokenIs('<') || TokenIs('>')) {
      second = m_strToken[0];
      NextChar();
    }
    const double r = ParseSum();
    const auto is = [&](char a, char b) { return first == a && second == b; };
    if (is('<', 0)) {
      v = v < r ? 1.0 : 0.0;
    } else if (is('>', 0)) {
      v = v > r ? 1.0 : 0.0;
    } else if (is('=', 0) || is('=', '=')) {
      v = v == r ? 1.0 : 0.0;
    } else if (is('<', '=') || is('=', '<')) {
      v = v <= r ? 1.0 : 0.0;
    } else if (is('>', '=') || is('=', '>')) {
      v = v >= r ? 1.0 : 0.0;
    } else if (is('<', '>') || is('>', '<')) {
      v = v != r ? 1.0 : 0.0;
    }
    // "<<" and ">>" compare nothing: the left value stays.
  }
  return v;
}

double CEvaluator::ParseSum() {
  double v = ParseTerm();
  while (TokenIs('+') || TokenIs('-')) {
    const char op = m_strToken[0];
    NextChar();
    const double r = ParseTerm();
    v = op == '+' ? v + r : v - r;
  }
  return v;
}

double CEvaluator::ParseTerm() {
  double v = ParsePower();
  while (TokenIs('*') || TokenIs('/')) {
    const char op = m_strToken[0];
    NextChar();
    const double r = ParsePower();
    if (op == '*') {
      v = v * r;
    } else {
      // Dividing by zero gives 0 and reports no error.
      v = r == 0.0 ? 0.0 : v / r;
    }
  }
  // Checked once the whole term is multiplied out; a product that reached positive infinity is
  // brought down to the limit here too.
  if (v > kOverflowLimit) {
    ReportError(EVERR_OVERFLOW, "");
    v = kOverflowLimit;
  }
  return v;
}

double CEvaluator::ParsePower() {
  const double x = ParseFactor();
  if (!TokenIs('^')) return x;
  NextChar();
  const double y = ParseFactor();
  return RepeatedProduct(x, y);
}

// The first character alone decides the kind of operand, so a literal has to start with a digit:
// ".5" is a syntax error. The token that fits nothing stays unread and -1 is returned.
double CEvaluator::ParseFactor() {
  if (TokenHasDigit() || TokenIs('-')) return ParseNumber();
  if (TokenIs('(')) return ParseBracketed();
  if (TokenIsNameChar()) return EvaluatePrimary();
  ReportError(EVERR_SYNTAX, "");
  return -1.0;
}

// A literal never starts with "-": then it is empty, gives 0 and leaves the "-" to the sum.
double CEvaluator::ParseNumber() {
  // For "-2^2" the literal stays empty and counts as 0; the sum then subtracts 2^2, which gives
  // -4.
  std::string literal;
  while (!AtEnd()) {
    const char c = m_strToken[0];
    // A "-" joins the literal right after an exponent letter and nowhere else: "1e-3-2" is read as
    // 1e-3, and "-2" is left for the sum.
    const bool fits = IsDigit(c) || c == '.' || IsExponentLetter(c) ||
                      (c == '-' && !literal.empty() && IsExponentLetter(literal.back()));
    if (!fits) break;
    literal += c;
    NextChar();
  }
  const double v = platform::CrtAtof(literal.c_str());
  CheckOperandAfter();
  return v;
}

// Must be entered with "(" as the current token. It consumes the closing bracket, so the caller
// continues with what follows it.
double CEvaluator::ParseBracketed() {
  NextChar();
  const double v = ParseLogical();
  if (!TokenIs(')')) ReportError(EVERR_BRACES, " Expected ')'");
  NextChar();
  CheckOperandAfter();
  return v;
}

// The counterpart for "[". The index becomes an int before it enters a name, so a[1+1] and a[2]
// reach the same variable.
int CEvaluator::ParseSubscript() {
  NextChar();
  const double v = ParseLogical();
  if (!TokenIs(']')) ReportError(EVERR_BRACES, " Expected ']'");
  NextChar();
  CheckOperandAfter();
  return platform::SaturateToInt(v);
}

std::string CEvaluator::CollectName() {
  std::string name;
  while (TokenIsNameOrDigit()) {
    name += m_strToken[0];
    NextChar();
  }
  return name;
}

double CEvaluator::EvaluatePrimary() {
  const std::string name = CollectName();
  // The order of these tests settles what a name means: with "$" it is a string variable even if
  // it is called TRUE, and a built-in's name without "(" is an ordinary variable.
  if (TokenIs('$')) return StringVariableInNumeric(name);
  if (name == "TRUE") return 1.0;
  if (name == "FALSE") return 0.0;
  if (TokenIs('(')) {
    const int fn = FindNumericBuiltin(name);
    if (fn >= 0) return CallNumericBuiltin(fn);
  }
  std::string full = name;
  if (TokenIs('[')) {
    const int index = ParseSubscript();
    // Arrays are plain variables with the index in their name, so they need no declaration and
    // have no bounds. With i at 2, a[i+1] becomes "a[3]".
    full = name + "[" + std::to_string(index) + "]";
  }
  CVariable* var = Find(full);
  // The right side is a whole expression, so x=y=3 sets both variables, and 2+x=5 sets x to 5 and
  // yields 7.
  if (TokenIs('=') && !m_bCompareMode) {
    NextChar();
    const double v = ParseLogical();
    // The right side may have created the variable; it is never removed once there.
    if (var != nullptr) {
      var->m_dValue = v;
    } else {
      SetNumericVar(full, v);
    }
    return v;
  }
  // Reading an unknown variable gives 0, reports nothing and does not create it.
  return var != nullptr ? var->m_dValue : 0.0;
}

double CEvaluator::StringVariableInNumeric(const std::string& name) {
  NextChar();
  if (AtEnd()) {
    ReportError(EVERR_STRING, "Using String variable in the wrong place \nor as a part of non-string expression..");
    return 0.0;
  }
  std::string full = name + "$";
  if (TokenIs('[')) {
    const int index = ParseSubscript();
    full = name + "$[" + std::to_string(index) + "]";
  }
  if (TokenIs('=')) {
    NextChar();
    const std::string s = EvaluateString();
    // The same "=" compares in a condition and assigns elsewhere; an assignment yields 1 whatever
    // the text. A variable that does not exist compares as the empty text.
    if (m_bCompareMode) {
      const CVariable* var = Find(full);
      return (var != nullptr ? var->m_strText : std::string()) == s ? 1.0 : 0.0;
    }
    SetStringVar(full, s);
    return 1.0;
  }
  if (m_bCompareMode && (TokenIs('<') || TokenIs('>'))) {
    std::string op = m_strToken;
    NextChar();
    if (TokenIs('<') || TokenIs('>')) {
      op += m_strToken;
      NextChar();
    }
    const std::string s = EvaluateString();
    const CVariable* var = Find(full);
    const std::string text = var != nullptr ? var->m_strText : std::string();
    // The order is that of the byte values, so case counts: 'Z' comes before 'a'. A pair of angle
    // characters tests for inequality.
    if (op == "<") return text < s ? 1.0 : 0.0;
    if (op == ">") return text > s ? 1.0 : 0.0;
    return text != s ? 1.0 : 0.0;
  }
  ReportError(EVERR_STRING, "String on wrong place \nor using string in non-string expression.");
  return 0.0;
}

// ---- string expressions ----

std::string CEvaluator::EvaluateString() {
  // Pieces joined by "+", left to right; a piece that fails ends the expression with
  // what came before it.
  std::string result;
  for (;;) {
    if (TokenIs('\'')) {
      bool closed = false;
      const std::string constant = QuotedConstant(closed);
      if (!closed) return result;
      if (TokenIs('+')) {
        NextChar();
        result += constant;
        continue;
      }
      // A ")" may follow because val reads its string inside brackets; it stays current for val to
      // consume.
      if (AtEnd() || TokenIs(')')) return result + constant;
      ReportError(EVERR_STRING, "Missing '+' between two strings.");
      return result;
    }
    result += StringOperand();
    if (!TokenIs('+')) return result;
    NextChar();
  }
}

std::string CEvaluator::QuotedConstant(bool& closed) {
  std::string text;
  // Read raw from the first character on, so blanks right after the opening quote belong to the
  // constant.
  NextRawChar();
  for (;;) {
    if (AtEnd()) {
      NextChar();
      ReportError(EVERR_STRING, "Missing ' on the end of constant string.");
      closed = false;
      return std::string();
    }
    const char c = m_strToken[0];
    if (c == '\'') {
      if (text.empty() || text.back() != '\\') break;
      if (text.size() >= 2 && text[text.size() - 2] == '\\') {
        // \\' : one backslash stays and the quote ends the constant.
        text.pop_back();
        break;
      }
      // \' : a quote inside the constant.
      text.back() = '\'';
    } else {
      text += c;
    }
    NextRawChar();
  }
  NextChar();
  closed = true;
  // Macros are expanded after the escapes are resolved, on the complete constant.
  return ExpandMacros(text);
}

std::string CEvaluator::StringOperand() {
  const std::string name = CollectName();
  if (TokenIs('$')) return StringVariableText(name);
  if (TokenIs('(')) {
    const int fn = FindStringBuiltin(name);
    if (fn >= 0) return CallStringBuiltin(fn);
    return name;  // the "(" stays unread
  }
  // Names with this prefix can be read in strings without "$": the text if there is one, else the
  // number.
  if (name.compare(0, 4, "CBK_") == 0) {
    const CVariable* var = Find(name);
    if (var == nullptr) return std::string();
    if (!var->m_strText.empty()) return var->m_strText;
    // This value marks a variable created with text alone; without the test, an empty one would
    // show the marker as a number.
    if (var->m_dValue == VAR_NO_NUMBER) return std::string();
    return NumberToText(var->m_dValue);
  }
  if (TokenIs('<')) return AngleBracketText();
  ReportError(EVERR_STRING, kMixingDetail);
  return std::string();
}

std::string CEvaluator::StringVariableText(const std::string& name) {
  NextChar();
  std::string full = name + "$";
  if (TokenIs('[')) {
    const int index = ParseSubscript();
    full = name + "$[" + std::to_string(index) + "]";
  }
  const CVariable* var = Find(full);
  return var != nullptr ? var->m_strText : std::string();
}

std::string CEvaluator::ExpandMacros(const std::string& text) const {
  return m_pOwner != nullptr ? m_pOwner->ExpandPathMacros(text) : ::ExpandPathMacros(text);
}

std::string CEvaluator::AngleBracketText() {
  std::string text = "<";
  for (;;) {
    // NextChar drops blanks, so "<a b>" is collected as "<ab>" before it is expanded.
    NextChar();
    if (AtEnd()) break;
    text += m_strToken;
    if (TokenIs('>')) break;
  }
  if (text.size() < 2 || text.back() != '>') {
    ReportError(EVERR_STRING, "Expecting >");
    return std::string();
  }
  if (text != "<List>") {
    NextChar();
    return ExpandMacros(text);
  }
  NextChar();
  if (m_pOwner == nullptr) return std::string();
  // What follows <List> is a variable name or digits, not an expression: "<List>n" uses the
  // variable n if it exists, and "<List>3" falls through to the number.
  const std::string indexText = CollectName();
  const CVariable* var = Find(indexText);
  const double v = var != nullptr ? var->m_dValue : platform::CrtAtof(indexText.c_str());
  const int index = platform::SaturateToInt(v);
  // Scripts count songs from 1 and the owner from 0; an index outside the list gives the empty
  // text.
  if (index < 1 || index > m_pOwner->GetSongListCount()) return std::string();
  return m_pOwner->GetSongListItem(index - 1);
}

// ---- built-ins ----

bool CEvaluator::ParseArguments(int count, std::vector<std::string>& args) {
  args.assign(static_cast<size_t>(count > 0 ? count : 0), std::string());
  // Works in two passes: the tokens are walked to the first ")" to move the parse past the call,
  // then the arguments are cut from the raw text, where blanks survive. Quotes do not shield a ","
  // or ")" in either pass, so an argument cannot contain the character that ends it.
  const size_t start = static_cast<size_t>(m_nPos);  // just after the "("
  while (!TokenIs(')')) {
    if (AtEnd()) {
      ReportError(EVERR_STRING, "Expecting )");
      return false;
    }
    NextChar();
  }
  NextChar();
  if (count <= 0) return true;

  // The raw text to the end of the expression, as the C library sees it (to a NUL).
  std::string raw = m_strExpr.substr(std::min(start, m_strExpr.size()));
  raw = raw.substr(0, std::strlen(raw.c_str()));
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (!NextPiece(raw, pos, i + 1 < count ? ',' : ')', args[static_cast<size_t>(i)])) return false;
  }
  for (std::string& piece : args) {
    // NextPiece never yields an empty piece, so the first and last characters exist. A lone quote
    // is both at once and becomes the empty text.
    if (piece[0] == '\'') {
      if (piece.back() == '\'') {
        piece = piece.size() >= 2 ? piece.substr(1, piece.size() - 2) : std::string();
      } else {
        ReportError(EVERR_STRING, "Expecting '");
        piece.clear();
      }
    }
    piece = Trim(piece);
  }
  return true;
}

double CEvaluator::CallNumericBuiltin(int fn) {
  switch (fn) {
    case FN_RND: {
      // The argument is evaluated before the draw, so in a nested rnd the inner call takes the
      // earlier number.
      const double x = ParseBracketed();
      const int r = platform::CrtRand();
      // The draw is scaled to between 0 and about 1, so rnd(10) converts a value from 0.5 to about
      // 10.5.
      return platform::SaturateToInt(r * kRndScale * x + 0.5);
    }
    case FN_INT:
      return platform::SaturateToInt(ParseBracketed());
    case FN_ABS:
      // The result is an int here as well, so abs does not keep a fraction of its argument.
      return platform::SaturateToInt(std::fabs(ParseBracketed()));
    case FN_VAL: {
      NextChar();
      // The argument is a full string expression rather than raw text, so val(a$+'0') joins the
      // pieces before it converts them.
      const std::string s = EvaluateString();
      if (!TokenIs(')')) ReportError(EVERR_STRING, "Expecting: ')'");
      NextChar();
      return platform::CrtAtof(s.c_str());
    }
    default:
      break;
  }
  std::vector<std::string> args;
  if (!ParseArguments(NumericBuiltins[fn].nArgs, args)) {
    // If ParseArguments has already reported a missing ")", that message stays.
    ReportError(EVERR_PARAMETERS, "Wrong number of parameters.");
    return 0.0;
  }
  // The arguments are consumed by now, so the rest of the expression parses as usual. Without an
  // owner strtofile writes no file and gives 0.
  if (m_pOwner == nullptr) {
    // The screen's colour depth needs no window: an evaluator without owner asks the
    // screen too.
    if (fn == FN_SCREENCOLORS) {
      HDC hdc = GetDC(nullptr);
      const int bits = hdc != nullptr ? GetDeviceCaps(hdc, BITSPIXEL) : 0;
      if (hdc != nullptr) ReleaseDC(nullptr, hdc);
      return bits;
    }
    return 0.0;
  }
  if (NumericBuiltins[fn].nHome == BUILTIN_SCRIPT) return ScriptNumericBuiltin(fn, args);
  return m_pOwner->CallNumericBuiltin(*this, static_cast<NumericBuiltin>(fn), args);
}

std::string CEvaluator::CallStringBuiltin(int fn) {
  const BuiltinInfo& info = StringBuiltins[fn];
  std::vector<std::string> args;
  if (!ParseArguments(info.nArgs, args)) {
    ReportError(EVERR_PARAMETERS, "Wrong number of parameters.");
    return std::string();
  }
  // The table decides who answers: the script functions run here on their arguments, the others go
  // to the owner.
  if (m_pOwner != nullptr) {
    if (info.nHome == BUILTIN_SCRIPT) return ScriptStringBuiltin(fn, args);
    return m_pOwner->CallStringBuiltin(*this, static_cast<StringBuiltin>(fn), args);
  }
  switch (info.nNoOwner) {
    case NOOWNER_RAW_ARG:
      return args[0];
    case NOOWNER_TEXT_ARG:
      return ArgumentText(args[0]);
    case NOOWNER_EMPTY:
      break;
  }
  return std::string();
}

// ---- the store ----

CVariable* CEvaluator::Find(const std::string& exactName) const {
  // The lookup is exact and case-sensitive, with any index already written as a number.
  const auto it = m_index.find(exactName);
  return it == m_index.end() ? nullptr : it->second;
}

const CVariable* CEvaluator::FindVariable(const std::string& exactName) const { return Find(exactName); }

bool CEvaluator::SetStringVar(const std::string& name, const std::string& text) {
  if (CVariable* var = Find(name)) {
    // The number stored beside the text is left as it is.
    var->m_strText = text;
    return true;
  }
  // The list owns the variables and the index holds plain pointers to them. Each variable is a
  // separate allocation, so the pointers stay valid when the list grows; removing one would have
  // to update both.
  m_pVariables.push_back(std::make_unique<CVariable>(name, VAR_NO_NUMBER, text));
  m_index.emplace(name, m_pVariables.back().get());
  return false;
}

bool CEvaluator::SetNumericVar(const std::string& name, double value) {
  if (CVariable* var = Find(name)) {
    // The text is kept, and a CBK_ variable with text continues to read as that text in string
    // expressions.
    var->m_dValue = value;
    return true;
  }
  m_pVariables.push_back(std::make_unique<CVariable>(name, value, std::string()));
  m_index.emplace(name, m_pVariables.back().get());
  return false;
}

bool CEvaluator::GetStringVar(const std::string& name, std::string& text) const {
  // Names from callers are made canonical here, while the setters take theirs as given and must
  // get the form "a[3]" or "a$[3]".
  if (const CVariable* var = Find(CanonicalName(name))) {
    text = var->m_strText;
    return true;
  }
  text.clear();
  return false;
}

bool CEvaluator::GetNumericVar(const std::string& name, double& value) const {
  if (const CVariable* var = Find(CanonicalName(name))) {
    value = var->m_dValue;
    return true;
  }
  // On a miss the caller's value stays untouched, whereas GetStringVar clears its text.
  return false;
}

std::string CEvaluator::CanonicalName(const std::string& name) const {
  const size_t open = name.find('[');
  const size_t close = name.find(']');
  // Without a "[" followed by a "]" the name is already in its stored form.
  if (open == std::string::npos || close == std::string::npos || close < open) return name;
  const std::string indexText = name.substr(open + 1, close - open - 1);
  // The index is one variable name or a number; unlike in ParseSubscript, no arithmetic is done.
  const CVariable* var = Find(indexText);
  const double v = var != nullptr ? var->m_dValue : platform::CrtAtof(indexText.c_str());
  const std::string index = std::to_string(platform::SaturateToInt(v));
  // Both places of the "$" lead to one stored form: with i at 3, "a$[i]" and "a[i]$" become
  // "a$[3]", and "a[i]" becomes "a[3]".
  if (open > 0 && name[open - 1] == '$') return name.substr(0, open - 1) + "$[" + index + "]";
  if (close + 1 < name.size() && name[close + 1] == '$') return name.substr(0, open) + "$[" + index + "]";
  return name.substr(0, open) + "[" + index + "]";
}

std::string CEvaluator::NumberToText(double value) {
  const int whole = platform::SaturateToInt(value);
  // Whole values within the int range print without a decimal point, 3.0 as "3". A value beyond
  // the range is changed by the saturation, compares unequal and takes the general format, as 0.5
  // does.
  if (static_cast<double>(whole) == value) return std::to_string(whole);
  return platform::CrtFormatG15(value);
}
