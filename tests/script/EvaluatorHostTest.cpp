/*
 * Checks what the evaluator asks of its owner and what it does with the answers. The fixture makes
 * a strict mock the owner, so a call that a test has not announced fails it; expectations
 * therefore come before the evaluation that triggers them. Results are read either from the
 * returned number or from a variable that the expression assigned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/Evaluator.h"
#include "script/EvaluatorHost.h"

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Return;
using ::testing::StrictMock;

namespace {

class MockHost : public IEvaluatorHost {
 public:
  MOCK_METHOD(std::string, ExpandPathMacros, (const std::string&), (override));
  MOCK_METHOD(int, GetSongListCount, (), (override));
  MOCK_METHOD(std::string, GetSongListItem, (int), (override));
  MOCK_METHOD(double, CallNumericBuiltin, (CEvaluator&, NumericBuiltin, const std::vector<std::string>&),
              (override));
  MOCK_METHOD(std::string, CallStringBuiltin, (CEvaluator&, StringBuiltin, const std::vector<std::string>&),
              (override));
};

class EvaluatorHost : public ::testing::Test {
 protected:
  EvaluatorHost() { m_ev.SetOwner(&m_host); }

  // A string assignment itself evaluates to a number, so the text has to be fetched from the store
  // afterwards.
  std::string Text(const std::string& name) {
    std::string t;
    m_ev.GetStringVar(name, t);
    return t;
  }

  // Declared before m_ev, so that the evaluator, which is given its address, is destroyed first.
  StrictMock<MockHost> m_host;
  CEvaluator m_ev;
};

TEST_F(EvaluatorHost, ConstantsAndAngleTextsGoThroughPathMacros) {
  EXPECT_CALL(m_host, ExpandPathMacros("<Temp>a.txt")).WillOnce(Return("C:\\T\\a.txt"));
  // The expression below writes "< SrcDir >"; the blanks are gone by the time the owner is asked.
  EXPECT_CALL(m_host, ExpandPathMacros("<SrcDir>")).WillOnce(Return("C:\\Show\\"));
  // The escape in 'it\'s' is resolved first, so the owner sees the plain quote.
  EXPECT_CALL(m_host, ExpandPathMacros("it's")).WillOnce(Return("it's"));
  m_ev.Evaluate("s$ = '<Temp>a.txt'");
  EXPECT_EQ(Text("s$"), "C:\\T\\a.txt");
  m_ev.Evaluate("s$ = < SrcDir > + 'it\\'s'");
  EXPECT_FALSE(m_ev.HasError());
  EXPECT_EQ(Text("s$"), "C:\\Show\\it's");
}

TEST_F(EvaluatorHost, ListItemsComeFromTheSongList) {
  EXPECT_CALL(m_host, GetSongListCount()).WillRepeatedly(Return(3));
  // Scripts count songs from 1 and the owner from 0: "<List>2" asks for item 1.
  EXPECT_CALL(m_host, GetSongListItem(1)).WillRepeatedly(Return("b.mp3"));
  EXPECT_CALL(m_host, GetSongListItem(2)).WillOnce(Return("c.mp3"));
  EXPECT_CALL(m_host, ExpandPathMacros("!")).WillOnce(Return("!"));
  // 3.9 is truncated to 3, which asks the owner for item 2.
  m_ev.SetNumericVar("i", 3.9);
  struct Row {
    const char* expr;
    const char* text;
  };
  const Row rows[] = {
      {"s$ = <List>2", "b.mp3"},
      {"s$ = <List>i", "c.mp3"},            // a numeric variable's value, truncated
      {"s$ = <List>2 + '!'", "b.mp3!"},
      {"s$ = <List>0", ""},
      {"s$ = <List>4", ""},
      {"s$ = <List>j", ""},                 // no such variable: read as a number, 0
  };
  for (const Row& r : rows) {
    // For positions 0 and 4 of a list of three, an item request would break the strict mock. The
    // empty results also show that the previous row's text in s$ is replaced.
    m_ev.Evaluate(r.expr);
    EXPECT_FALSE(m_ev.HasError()) << r.expr;
    EXPECT_EQ(Text("s$"), r.text) << r.expr;
  }
}

// Only the built-ins that need the player reach the host; the rest the evaluator
// computes itself (BuiltinsTest.cpp).
TEST_F(EvaluatorHost, BuiltinsGetTheirRawArguments) {
  // The owner receives the variable's name, "t$", not its text.
  EXPECT_CALL(m_host, CallNumericBuiltin(_, FN_OBJECTX, ElementsAre("t$"))).WillOnce(Return(3));
  // A blank before the quote keeps the quotes; quoted texts are trimmed inside.
  EXPECT_CALL(m_host, CallNumericBuiltin(_, FN_GETVIDEOPARAM, ElementsAre("b", "'abc'"))).WillOnce(Return(3));
  EXPECT_CALL(m_host, CallNumericBuiltin(_, FN_GETVIDEOPARAM, ElementsAre("b", "abc"))).WillOnce(Return(2));
  EXPECT_CALL(m_host, CallNumericBuiltin(_, FN_MOUSEX, IsEmpty())).WillOnce(Return(40));
  EXPECT_CALL(m_host, CallStringBuiltin(_, SFN_PROCTYPE, IsEmpty())).WillOnce(Return("cpu"));
  // The call below is winver(x), yet the owner gets an empty list: a surplus argument is dropped.
  EXPECT_CALL(m_host, CallStringBuiltin(_, SFN_WINVER, IsEmpty())).WillOnce(Return("5.01.2600"));
  EXPECT_CALL(m_host, ExpandPathMacros("]")).WillOnce(Return("]"));

  EXPECT_EQ(m_ev.Evaluate("objectx(t$) + 1"), 4);
  EXPECT_EQ(m_ev.Evaluate("getvideoparam(b, 'abc')"), 3);
  EXPECT_EQ(m_ev.Evaluate("GETVIDEOPARAM(b,' abc ')"), 2);
  EXPECT_EQ(m_ev.Evaluate("mousex ( )"), 40);
  m_ev.Evaluate("s$ = ProcType()");
  EXPECT_EQ(Text("s$"), "cpu");
  m_ev.Evaluate("s$ = winver(x) + ']'");
  EXPECT_FALSE(m_ev.HasError());
  EXPECT_EQ(Text("s$"), "5.01.2600]");
}

TEST_F(EvaluatorHost, TheHostsBuiltinsCanReadTheStore) {
  m_ev.SetStringVar("t$[2]", "abc");
  EXPECT_CALL(m_host, CallNumericBuiltin(_, FN_ISVISIBLE, ElementsAre("t$[i]")))
      .WillOnce([](CEvaluator& ev, NumericBuiltin, const std::vector<std::string>& args) {
        // ArgumentText resolves the raw "t$[i]" while the expression is still being evaluated: i
        // is 2, so it reads t$[2], "abc", and gives 3.
        return static_cast<double>(ev.ArgumentText(args[0]).size());
      });
  m_ev.SetNumericVar("i", 2);
  EXPECT_EQ(m_ev.Evaluate("n = isvisible(t$[i])"), 3);
  EXPECT_EQ(m_ev.FindVariable("n")->m_dValue, 3);
}

TEST_F(EvaluatorHost, ABuiltinWithMissingArgumentsIsNotCalled) {
  // The built-in takes two arguments. With one the result is 0 and an error is set, and the strict
  // mock would report a call.
  EXPECT_EQ(m_ev.Evaluate("getvideoparam(b)"), 0);
  EXPECT_EQ(m_ev.GetErrorMessage(), " Wrong number of parameters.");
}

}  // namespace
