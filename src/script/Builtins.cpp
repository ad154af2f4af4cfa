#include "script/Builtins.h"

#include <cstring>

const BuiltinInfo NumericBuiltins[NUMERIC_BUILTIN_COUNT] = {
    {"rnd", -1, NOOWNER_EMPTY},          {"int", -1, NOOWNER_EMPTY},
    {"abs", -1, NOOWNER_EMPTY},          {"val", -1, NOOWNER_EMPTY},
    {"mousex", 0, NOOWNER_EMPTY},        {"mousey", 0, NOOWNER_EMPTY},
    {"mouserbutton", 0, NOOWNER_EMPTY},  {"mouselbutton", 0, NOOWNER_EMPTY},
    {"mousembutton", 0, NOOWNER_EMPTY},  {"getarraynum", 2, NOOWNER_EMPTY},
    {"pubwidth", 0, NOOWNER_EMPTY},      {"pubheight", 0, NOOWNER_EMPTY},
    {"clientwidth", 0, NOOWNER_EMPTY},   {"clientheight", 0, NOOWNER_EMPTY},
    {"pubx", 0, NOOWNER_EMPTY},          {"puby", 0, NOOWNER_EMPTY},
    {"screenwidth", 0, NOOWNER_EMPTY},   {"screenheight", 0, NOOWNER_EMPTY},
    {"workareawidth", 0, NOOWNER_EMPTY}, {"workareaheight", 0, NOOWNER_EMPTY},
    {"isminimized", 0, NOOWNER_EMPTY},   {"screencolors", 0, NOOWNER_EMPTY},
    {"usingwinnt", 0, NOOWNER_EMPTY},    {"ord", 1, NOOWNER_EMPTY},
    {"len", 1, NOOWNER_EMPTY},           {"pos", 2, NOOWNER_EMPTY},
    {"nol", 1, NOOWNER_EMPTY},           {"strtofile", 4, NOOWNER_EMPTY},
    {"procfreq", 0, NOOWNER_EMPTY},      {"isvisible", 1, NOOWNER_EMPTY},
    {"objectx", 1, NOOWNER_EMPTY},       {"objecty", 1, NOOWNER_EMPTY},
    {"objectwidth", 1, NOOWNER_EMPTY},   {"objectheight", 1, NOOWNER_EMPTY},
    {"imagescrollx", 1, NOOWNER_EMPTY},  {"imagescrolly", 1, NOOWNER_EMPTY},
    {"imagewidth", 1, NOOWNER_EMPTY},    {"imageheight", 1, NOOWNER_EMPTY},
    {"scrollbarsize", 1, NOOWNER_EMPTY}, {"getvideoparam", 2, NOOWNER_EMPTY},
};

const BuiltinInfo StringBuiltins[STRING_BUILTIN_COUNT] = {
    {"char", 1, NOOWNER_EMPTY},           {"getarrayitem", 3, NOOWNER_EMPTY},
    {"winver", 0, NOOWNER_EMPTY},         {"chr", 1, NOOWNER_EMPTY},
    {"extractdrive", 1, NOOWNER_RAW_ARG}, {"extractdir", 1, NOOWNER_RAW_ARG},
    {"extractname", 1, NOOWNER_RAW_ARG},  {"extractext", 1, NOOWNER_RAW_ARG},
    {"low", 1, NOOWNER_TEXT_ARG},         {"upp", 1, NOOWNER_TEXT_ARG},
    {"strcopy", 3, NOOWNER_TEXT_ARG},     {"strdel", 3, NOOWNER_TEXT_ARG},
    {"strins", 3, NOOWNER_TEXT_ARG},      {"strchange", 3, NOOWNER_TEXT_ARG},
    {"strget", 2, NOOWNER_EMPTY},         {"strset", 3, NOOWNER_EMPTY},
    {"strofchar", 2, NOOWNER_EMPTY},      {"getmemory", 0, NOOWNER_EMPTY},
    {"proctype", 0, NOOWNER_EMPTY},       {"strfromfile", 3, NOOWNER_EMPTY},
};

namespace {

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
