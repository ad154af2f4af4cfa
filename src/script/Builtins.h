// The names of the built-in functions that expressions call, and how the evaluator
// reads their arguments. A built-in is known only when its name, in any case, is
// followed by "("; numeric ones where a number is expected, string ones where a
// string is expected.
#pragma once

#include <string>

enum NumericBuiltin {
  FN_RND,
  FN_INT,
  FN_ABS,
  FN_VAL,
  FN_MOUSEX,
  FN_MOUSEY,
  FN_MOUSERBUTTON,
  FN_MOUSELBUTTON,
  FN_MOUSEMBUTTON,
  FN_GETARRAYNUM,
  FN_PUBWIDTH,
  FN_PUBHEIGHT,
  FN_CLIENTWIDTH,
  FN_CLIENTHEIGHT,
  FN_PUBX,
  FN_PUBY,
  FN_SCREENWIDTH,
  FN_SCREENHEIGHT,
  FN_WORKAREAWIDTH,
  FN_WORKAREAHEIGHT,
  FN_ISMINIMIZED,
  FN_SCREENCOLORS,
  FN_USINGWINNT,
  FN_ORD,
  FN_LEN,
  FN_POS,
  FN_NOL,
  FN_STRTOFILE,
  FN_PROCFREQ,
  FN_ISVISIBLE,
  FN_OBJECTX,
  FN_OBJECTY,
  FN_OBJECTWIDTH,
  FN_OBJECTHEIGHT,
  FN_IMAGESCROLLX,
  FN_IMAGESCROLLY,
  FN_IMAGEWIDTH,
  FN_IMAGEHEIGHT,
  FN_SCROLLBARSIZE,
  FN_GETVIDEOPARAM,
  NUMERIC_BUILTIN_COUNT
};

enum StringBuiltin {
  SFN_CHAR,
  SFN_GETARRAYITEM,
  SFN_WINVER,
  SFN_CHR,
  SFN_EXTRACTDRIVE,
  SFN_EXTRACTDIR,
  SFN_EXTRACTNAME,
  SFN_EXTRACTEXT,
  SFN_LOW,
  SFN_UPP,
  SFN_STRCOPY,
  SFN_STRDEL,
  SFN_STRINS,
  SFN_STRCHANGE,
  SFN_STRGET,
  SFN_STRSET,
  SFN_STROFCHAR,
  SFN_GETMEMORY,
  SFN_PROCTYPE,
  SFN_STRFROMFILE,
  STRING_BUILTIN_COUNT
};

// What a string built-in yields when the evaluator has no owner.
enum BuiltinNoOwnerResult {
  NOOWNER_EMPTY,     // the empty text
  NOOWNER_RAW_ARG,   // the first argument as written
  NOOWNER_TEXT_ARG,  // the first argument read as text (a string variable's text, else itself)
};

// Who computes a built-in. Every one but rnd, int, abs and val computes only when the
// evaluator has an owner.
enum BuiltinHome {
  BUILTIN_EVALUATOR,  // rnd, int, abs, val: the evaluator reads a bracketed expression
  BUILTIN_SCRIPT,     // the evaluator, from its arguments alone (texts, numbers, files)
  BUILTIN_HOST,       // the owner (IEvaluatorHost): the window, the screen, objects, the system
};

struct BuiltinInfo {
  const char* szName;  // lower case
  int nArgs;           // raw argument texts; -1: a bracketed expression read by the evaluator
  BuiltinNoOwnerResult nNoOwner;
  BuiltinHome nHome;
};

extern const BuiltinInfo NumericBuiltins[NUMERIC_BUILTIN_COUNT];
extern const BuiltinInfo StringBuiltins[STRING_BUILTIN_COUNT];

// The built-in of that name in any case, or -1.
int FindNumericBuiltin(const std::string& name);
int FindStringBuiltin(const std::string& name);
