/*
 * Two constant tables describe the built-in functions of script expressions, one for numbers and
 * one for texts, and a linear search turns a written name into a row index. That index doubles as
 * the enum value: the evaluator gets it from the search, reads the argument count and the home
 * from the same row, and then switches on it or casts it for its owner. No built-in is computed
 * here and no state is kept.
 */
#include "script/Builtins.h"

#include <cstring>

// Row i has to describe the enumerator of value i: "getarraynum" is row 9 and FN_GETARRAYNUM is 9.
// A row moved without its enumerator makes one name run another function, and a row too few leaves
// a null name that the search would pass to strlen.
const BuiltinInfo NumericBuiltins[NUMERIC_BUILTIN_COUNT] = {
    {"rnd", -1, NOOWNER_EMPTY, BUILTIN_EVALUATOR},
    {"int", -1, NOOWNER_EMPTY, BUILTIN_EVALUATOR},
    {"abs", -1, NOOWNER_EMPTY, BUILTIN_EVALUATOR},
    {"val", -1, NOOWNER_EMPTY, BUILTIN_EVALUATOR},
    {"mousex", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"mousey", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"mouserbutton", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"mouselbutton", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"mousembutton", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"getarraynum", 2, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"pubwidth", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"pubheight", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"clientwidth", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"clientheight", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"pubx", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"puby", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"screenwidth", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"screenheight", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"workareawidth", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"workareaheight", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"isminimized", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"screencolors", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"usingwinnt", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"ord", 1, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"len", 1, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"pos", 2, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"nol", 1, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"strtofile", 4, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"procfreq", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"isvisible", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"objectx", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"objecty", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"objectwidth", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"objectheight", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"imagescrollx", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"imagescrolly", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"imagewidth", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"imageheight", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"scrollbarsize", 1, NOOWNER_EMPTY, BUILTIN_HOST},
    {"getvideoparam", 2, NOOWNER_EMPTY, BUILTIN_HOST},
};

// Same order rule, with StringBuiltin. A row that yields its first argument without an owner needs
// nArgs of at least 1, because the evaluator then reads args[0]; extractdir on C:\a\b gives back
// the whole path in that case.
const BuiltinInfo StringBuiltins[STRING_BUILTIN_COUNT] = {
    {"char", 1, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"getarrayitem", 3, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"winver", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"chr", 1, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"extractdrive", 1, NOOWNER_RAW_ARG, BUILTIN_SCRIPT},
    {"extractdir", 1, NOOWNER_RAW_ARG, BUILTIN_SCRIPT},
    {"extractname", 1, NOOWNER_RAW_ARG, BUILTIN_SCRIPT},
    {"extractext", 1, NOOWNER_RAW_ARG, BUILTIN_SCRIPT},
    {"low", 1, NOOWNER_TEXT_ARG, BUILTIN_SCRIPT},
    {"upp", 1, NOOWNER_TEXT_ARG, BUILTIN_SCRIPT},
    {"strcopy", 3, NOOWNER_TEXT_ARG, BUILTIN_SCRIPT},
    {"strdel", 3, NOOWNER_TEXT_ARG, BUILTIN_SCRIPT},
    {"strins", 3, NOOWNER_TEXT_ARG, BUILTIN_SCRIPT},
    {"strchange", 3, NOOWNER_TEXT_ARG, BUILTIN_SCRIPT},
    {"strget", 2, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"strset", 3, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"strofchar", 2, NOOWNER_EMPTY, BUILTIN_SCRIPT},
    {"getmemory", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"proctype", 0, NOOWNER_EMPTY, BUILTIN_HOST},
    {"strfromfile", 3, NOOWNER_EMPTY, BUILTIN_SCRIPT},
};

namespace {

// Folds the written name alone, so a table name with a capital would match nothing. Comparing the
// lengths first keeps name[i] in range and rules out prefixes: "strs" is not "strset".
bool EqualsNoCase(const char* lower, const std::string& name) {
  const size_t n = std::strlen(lower);
  if (name.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// N comes from the array type, so the loop bound follows the table. On -1 the evaluator goes on to
// read a numeric name as a variable, and gives a string name back as the text itself.
template <size_t N>
int Find(const BuiltinInfo (&table)[N], const std::string& name) {
  for (size_t i = 0; i < N; ++i) {
    if (EqualsNoCase(table[i].szName, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int FindNumericBuiltin(const std::string& name) { return Find(NumericBuiltins, name); }
int FindStringBuiltin(const std::string& name) { return Find(StringBuiltins, name); }
