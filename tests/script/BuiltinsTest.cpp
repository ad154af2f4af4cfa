// The built-ins that the evaluator computes from their arguments: text editing and
// searching, and the text files, called as scripts call them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "script/Evaluator.h"
#include "script/EvaluatorHost.h"
#include "support/TempDir.h"

namespace {

// An owner that expands "<Dir>" to a folder and knows no built-in of its own: none of
// these may reach it.
class TextOnlyHost : public IEvaluatorHost {
 public:
  std::string m_strDir;

  std::string ExpandPathMacros(const std::string& text) override {
    std::string s = text;
    const size_t at = s.find("<Dir>");
    if (at != std::string::npos) s.replace(at, 5, m_strDir);
    return s;
  }
  int GetSongListCount() override { return 0; }
  std::string GetSongListItem(int) override { return std::string(); }
  double CallNumericBuiltin(CEvaluator&, NumericBuiltin fn, const std::vector<std::string>&) override {
    ADD_FAILURE() << "numeric built-in " << NumericBuiltins[fn].szName << " reached the host";
    return 0.0;
  }
  std::string CallStringBuiltin(CEvaluator&, StringBuiltin fn, const std::vector<std::string>&) override {
    ADD_FAILURE() << "string built-in " << StringBuiltins[fn].szName << " reached the host";
    return std::string();
  }
};

struct Given {
  const char* name;
  std::string text;  // a string variable
  double value = 0;  // a numeric variable when the name has no "$"
};

class Builtins : public ::testing::Test {
 protected:
  Builtins() {
    m_host.m_strDir = platform::UnixToWindows(m_dir.path()) + "\\";
    Fresh();
  }

  // A new evaluator with an empty store.
  void Fresh() {
    m_ev = std::make_unique<CEvaluator>();
    m_ev->SetOwner(&m_host);
  }

  void Give(const std::vector<Given>& given) {
    for (const Given& g : given) {
      if (std::string(g.name).find('$') != std::string::npos) {
        m_ev->SetStringVar(g.name, g.text);
      } else {
        m_ev->SetNumericVar(g.name, g.value);
      }
    }
  }

  // The text a string expression gives: "s$ = " and the expression.
  std::string Text(const std::string& expr) {
    m_ev->Evaluate("s$ = " + expr);
    EXPECT_FALSE(m_ev->HasError()) << expr << ": " << m_ev->GetErrorMessage();
    std::string t;
    m_ev->GetStringVar("s$", t);
    return t;
  }
  double Number(const std::string& expr) {
    const double v = m_ev->Evaluate(expr);
    EXPECT_FALSE(m_ev->HasError()) << expr << ": " << m_ev->GetErrorMessage();
    return v;
  }

  // The Windows view of a file in the test's folder.
  std::string WinPath(const std::string& name) const { return m_host.m_strDir + name; }
  void SetPath(const std::string& name) { m_ev->SetStringVar("p$", WinPath(name)); }

  testsupport::TempDir m_dir;
  TextOnlyHost m_host;
  std::unique_ptr<CEvaluator> m_ev;
};

struct TextCase {
  const char* expr;
  std::vector<Given> given;
  std::string result;
};

TEST_F(Builtins, StringFunctions) {
  const std::vector<Given> list = {{"t$", "a,b,c"}, {"c$", ","}};
  const TextCase cases[] = {
      {"strcopy('abcdef',2,3)", {}, "bcd"},
      {"strdel('abcdef',5,10)", {}, "abcd"},
      {"strins('abc','X',2)", {}, "aXbc"},
      {"strset('abc',2,'XY')", {}, "aXYc"},
      {"strget('abc',4)", {}, ""},
      {"strget('abc',0)", {}, "a"},
      {"strofchar('ab',3)", {}, "ababab"},
      {"getarrayitem(t$,c$,2)", list, "b"},
      {"getarrayitem(t$,c$,3)", list, ""},  // c has no comma after it
      // Starts below 1 count from the first character; past the end nothing is taken.
      {"strcopy('abcdef',0,2)", {}, "ab"},
      {"strcopy('abcdef',-5,2)", {}, "ab"},
      {"strcopy('abcdef',5,99)", {}, "ef"},
      {"strcopy('abcdef',7,1)", {}, ""},
      {"strdel('abcdef',0,2)", {}, "cdef"},
      {"strdel('abcdef',7,2)", {}, "abcdef"},
      {"strins('abc','X',0)", {}, "Xabc"},
      {"strins('abc','X',9)", {}, "abcX"},
      {"strset('abc',0,'X')", {}, "Xabc"},
      {"strset('abc',3,'X')", {}, "abX"},
      {"strset('abc',4,'X')", {}, "abcX"},
      {"strset('',1,'X')", {}, "X"},
      {"strset('abc',1,'')", {}, ""},  // an empty replacement gives nothing at all
      {"strget('abc',-1)", {}, "a"},
      // Negative counts take and remove nothing.
      {"strcopy('abcdef',2,-1)", {}, ""},
      {"strdel('abcdef',2,-1)", {}, "abcdef"},
      {"strofchar('ab',0)", {}, ""},
      {"strofchar('ab',-2)", {}, ""},
      // Whole numbers from variables are truncated; from texts they saturate.
      {"strcopy(t$,i,n)", {{"t$", "abcdef"}, {"i", "", 2.9}, {"n", "", 2.9}}, "bc"},
      {"strcopy('abcdef',99999999999,1)", {}, ""},
      {"strcopy('abcdef',-99999999999,2)", {}, "ab"},
      {"strins('abc','X',99999999999)", {}, "abcX"},
      {"strofchar('ab',99999999999)", {}, ""},
      {"strchange('a.b.c','.','--')", {}, "a--b--c"},
      {"strchange('aaaa','aa','b')", {}, "bb"},
      {"strchange('aaa','aa','b')", {}, "ba"},
      {"strchange('abc','b','')", {}, "ac"},
      {"strchange('abc','','x')", {}, "abc"},  // an empty old text changes nothing
      {"strchange(t$,o$,n$)", {{"t$", "x-y"}, {"o$", "-"}, {"n$", " - "}}, "x - y"},
      {"low('AbC\xC9')", {}, "abc\xC9"},
      {"upp(t$)", {{"t$", "aBc\xE9"}}, "ABC\xE9"},
      // chr takes its code modulo 256, and 0 is the empty text.
      {"chr(65) + chr(321) + chr(-191)", {}, "AAA"},
      {"chr(0) + 'x'", {}, "x"},
      {"chr(256) + 'x'", {}, "x"},
      {"chr(x)", {{"x", "", 66.7}}, "B"},
      {"char(x)", {{"x", "", 3}}, "3"},
      {"char(2.5) + char(1e20)", {}, "2.51e+020"},
      {"char(t$)", {{"t$", "7"}}, "1e-099"},  // a string variable's number is VAR_NO_NUMBER
      // Items end with the separator; an empty item ends the list.
      {"getarrayitem(t$,c$,1)", list, "a"},
      {"getarrayitem(t$,c$,0)", list, ""},
      {"getarrayitem(t$,c$,2)", {{"t$", ",a,b,"}, {"c$", ","}}, ""},
      {"getarrayitem(t$,s$,2)", {{"t$", "ab::cd::"}, {"s$", "::"}}, ":cd"},
      {"getarrayitem(abc,c$,1)", list, ""},  // the first argument must hold a "$"
      {"extractdrive('C:\\a\\b.txt') + '|' + extractdir('C:\\a\\b.txt')", {}, "C:|\\a\\"},
      {"extractname('C:\\a\\b.txt') + '|' + extractext('C:\\a\\b.txt')", {}, "b|.txt"},
      {"extractdir(p$) + '|' + extractname(p$) + '|' + extractext(p$)", {{"p$", "x/y\\z.tar.gz"}}, "x/y\\|z.tar|.gz"},
      {"extractext(p$) + '|' + extractname(p$) + '|' + extractdir(p$)", {{"p$", "a.b\\c"}}, "|c|a.b\\"},
      {"extractdrive(p$) + '|' + extractname(p$)", {{"p$", "C:file"}}, "C:|file"},
      {"extractdir('<Dir>x.txt')", {}, "<dir>"},  // the path's macros are expanded
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.expr);
    Fresh();
    Give(c.given);
    std::string expected = c.result;
    if (expected == "<dir>") expected = m_host.m_strDir.substr(2);
    EXPECT_EQ(Text(c.expr), expected);
  }
}

struct NumberCase {
  const char* expr;
  std::vector<Given> given;
  double result;
};

TEST_F(Builtins, NumericFunctions) {
  const std::vector<Given> abc = {{"s$", "abc"}};
  const NumberCase cases[] = {
      {"len(s$)", abc, 3},
      {"len(abc)", {}, 3},
      {"len('a b')", {}, 3},
      {"len(n)", {{"n", "", 12345}}, 0},  // a numeric variable's text is empty
      {"len(t$[i])", {{"t$[2]", "four"}, {"i", "", 2}}, 4},
      {"pos(b,'abc')", {}, 2},
      {"pos('x','abc')", {}, 0},
      {"pos(b, 'abc')", {}, 3},  // the blank makes the quotes part of the text
      {"pos('','abc')", {}, 0},
      {"pos(s$,t$)", {{"s$", "aab"}, {"t$", "aaab"}}, 2},
      {"ord('A')", {}, 65},
      {"ord(s$)", {{"s$", "\xE9t\xE9"}}, 233},
      {"ord('')", {}, 0},
      {"getarraynum(t$,c$)", {{"t$", "a,b,c"}, {"c$", ","}}, 2},
      {"getarraynum(t$,0x09)", {{"t$", "a\tb\t\tc"}}, 3},
      {"getarraynum(t$,0x12C)", {{"t$", "a,b,c"}}, 2},  // the code modulo 256
      {"getarraynum(t$,0x00)", {{"t$", "a,b,c"}}, 0},
      {"getarraynum(t$,s$)", {{"t$", "xaaay"}, {"s$", "aa"}}, 2},  // overlapping finds count
      {"getarraynum(t$,s$)", {{"t$", "abc"}, {"s$", ""}}, 0},
      {"getarraynum(t$[1],c$)", {{"t$[1]", "a,b,"}, {"c$", ","}}, 0},  // must end in "$"
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.expr);
    Fresh();
    Give(c.given);
    EXPECT_EQ(Number(c.expr), c.result);
  }
}

// Texts of any length: searches stay linear, and results past 64 MiB are empty.
TEST_F(Builtins, LongTexts) {
  const std::string many(4000000, 'a');
  Give({{"t$", many}, {"s$", std::string(2000000, 'a')}, {"u$", std::string(1999999, 'a') + "b"}});
  EXPECT_EQ(Number("getarraynum(t$,s$)"), 2000001);
  EXPECT_EQ(Number("pos(u$,t$)"), 0);
  EXPECT_EQ(Text("getarrayitem(t$,u$,1)"), "");
  EXPECT_EQ(Text("strchange(t$,u$,x)"), many);

  Give({{"k$", std::string(65536, 'k')}, {"n$", std::string(100, 'n')}});
  EXPECT_EQ(Text("strofchar(k$,1024)").size(), 64u * 1024 * 1024);
  EXPECT_EQ(Text("strofchar(k$,1025)"), "");
  EXPECT_EQ(Text("strofchar(k$,65537)"), "");  // 2^32 + 65536 bytes: no 32-bit wrap
  EXPECT_EQ(Text("strchange(t$,a,n$)"), "");   // 400 million bytes
  EXPECT_EQ(Text("strchange(k$,k,n$)").size(), 6553600u);
}

// Files of the test's folder through the path view, by the owner's macros.
TEST_F(Builtins, LineCounts) {
  const std::string block(4095, 'x');
  struct Row {
    const char* name;
    std::string bytes;
    double lines;
  } rows[] = {
      {"split.txt", block + "\r\ny", 2},  // the pair spans the first two blocks
      {"blocks.txt", block + "x\r\n" + block + "\r\n", 3},
      {"empty.txt", "", 1},
      {"last.txt", "a\r\nb", 2},
      {"ends.txt", "a\r\nb\r\n", 3},
      {"lone.txt", "a\rb\nc\n\r", 1},
      {"double.txt", "\r\r\n\r\n", 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    m_dir.WriteFile(r.name, r.bytes);
    SetPath(r.name);
    EXPECT_EQ(Number("nol(p$)"), r.lines);
  }
  m_dir.WriteFile("m.txt", "1\r\n2");
  EXPECT_EQ(Number("nol('<Dir>M.TXT')"), 2);  // any case, as Windows finds it
  SetPath("missing.txt");
  EXPECT_EQ(Number("nol(p$)"), 0);
  EXPECT_EQ(Number("nol('')"), 0);
}

TEST_F(Builtins, LinesFromAFile) {
  m_dir.WriteFile("three.txt", "l1\r\nl2\r\nl3");
  m_dir.WriteFile("split.txt", std::string(4095, 'x') + "\r\ny\r\n");
  m_dir.WriteFile("cr.txt", "a\r\nb\r");
  m_dir.WriteFile("empty.txt", "");
  struct Row {
    const char* file;
    const char* first;
    const char* count;
    std::string text;
  } rows[] = {
      {"three.txt", "1", "1", "l1"},
      {"three.txt", "2", "2", "l2\r\nl3"},
      {"three.txt", "2", "5", "l2\r\nl3"},  // the file ends earlier
      {"three.txt", "3", "1", "l3"},           // the last line has no pair
      {"three.txt", "4", "1", ""},
      {"three.txt", "1", "-1", "l1\r\nl2\r\nl3"},
      {"three.txt", "0", "-1", "l1\r\nl2\r\nl3"},
      {"three.txt", "-2147483648", "-1", "l1\r\nl2\r\nl3"},
      {"three.txt", "2", "-1", "l2\r\nl3"},
      {"three.txt", "0", "1", ""},
      {"three.txt", "1", "0", ""},
      {"three.txt", "1", "-2", ""},
      {"three.txt", "1", "2147483647", "l1\r\nl2\r\nl3"},  // first+count-1 needs 64 bits
      {"three.txt", "2147483647", "2147483647", ""},
      {"three.txt", "99999999999", "1", ""},
      {"split.txt", "1", "1", std::string(4095, 'x')},
      {"split.txt", "2", "1", "y"},
      {"split.txt", "1", "2", std::string(4095, 'x') + "\r\ny"},
      {"split.txt", "3", "1", ""},
      {"cr.txt", "2", "1", "b\r"},  // to the end as stored
      {"empty.txt", "1", "1", ""},
      {"missing.txt", "1", "-1", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.file) + " " + r.first + " " + r.count);
    SetPath(r.file);
    EXPECT_EQ(Text(std::string("strfromfile(p$,") + r.first + "," + r.count + ")"), r.text);
  }
  m_ev->SetNumericVar("f", 2.5);
  EXPECT_EQ(Text("strfromfile('<Dir>three.txt',f,1)"), "l2");
}

TEST_F(Builtins, TextToAFile) {
  struct Row {
    const char* before;  // nullptr: no such file
    const char* append;
    const char* newline;
    const char* after;
  } rows[] = {
      {nullptr, "0", "0", "new"},
      {"old", "false", "true", "new"},  // replaced
      {nullptr, "1", "1", "new"},       // created by an append, no pair first
      {"", "TRUE", "true", "new"},      // an empty file gets no pair either
      {"old", "true", "1", "old\r\nnew"},
      {"old", "1", "0", "oldnew"},
      {"old", "True", "1", "new"},  // only "true", "TRUE" and "1" are set
      {"old", "1", "yes", "oldnew"},
  };
  int n = 0;
  for (const Row& r : rows) {
    const std::string name = "out" + std::to_string(n++) + ".txt";
    SCOPED_TRACE(name);
    if (r.before != nullptr) m_dir.WriteFile(name, r.before);
    SetPath(name);
    Give({{"t$", "new"}});
    EXPECT_EQ(Number(std::string("strtofile(p$,t$,") + r.append + "," + r.newline + ")"), 1);
    EXPECT_EQ(testsupport::TempDir::ReadFile(m_dir / name), r.after);
  }
  // Bytes go as they are, in any case of the name already there.
  m_dir.WriteFile("Case.txt", "1");
  Give({{"t$", std::string("a\0\n\xE9", 4)}});
  EXPECT_EQ(Number("strtofile('<Dir>CASE.txt',t$,1,1)"), 1);
  EXPECT_EQ(testsupport::TempDir::ReadFile(m_dir / "Case.txt"), std::string("1\r\na\0\n\xE9", 7));

  const std::string missingFolder = WinPath("no\\such.txt");
  platform::headless::ExpectMessageBox(IDOK, "Couldn't create the file!" + missingFolder);
  m_ev->SetStringVar("p$", missingFolder);
  EXPECT_EQ(Number("strtofile(p$,t$,0,0)"), 0);
  EXPECT_EQ(Number("strtofile('',t$,0,0)"), 0);
}

// A FIFO or a device is a file that cannot be opened: nothing waits or reads for ever.
TEST_F(Builtins, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkfifo((m_dir / "fifo").c_str(), 0600), 0);
  m_dir.MakeDir("folder");
  for (const std::string& path : {WinPath("fifo"), WinPath("folder"), std::string("Z:\\dev\\zero")}) {
    SCOPED_TRACE(path);
    m_ev->SetStringVar("p$", path);
    EXPECT_EQ(Number("nol(p$)"), 0);
    EXPECT_EQ(Text("strfromfile(p$,1,-1)"), "");
    platform::headless::ExpectMessageBox(IDOK, "Couldn't create the file!" + path);
    EXPECT_EQ(Number("strtofile(p$,x,1,1)"), 0);
  }
}

}  // namespace
