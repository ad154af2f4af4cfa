/*
 * Checks message boxes in a run where nobody can click them. A test queues answers with
 * ExpectMessageBox; each box takes the next one, is compared with the expected text and its own
 * buttons, and is added to the record of shown boxes. With an empty queue a box fails the test and
 * is answered as if closed, unless boxes are written to stderr, where it is closed without a
 * failure. Queue, record, caption and mode are shared state, so the counts checked here need a
 * clean start for each test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/HeadlessTest.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"

namespace hl = platform::headless;

TEST(MessageBox, AnswersComeFromTheQueueInOrderAndEveryBoxIsRecorded) {
  platform::SetMessageBoxCaption("Show Player");
  hl::ExpectMessageBox(IDYES, "Save changes?");
  // Without a text the entry fits any box, so only the answer matters.
  hl::ExpectMessageBox(IDCANCEL);
  hl::ExpectMessageBox(IDOK);

  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Title", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(platform::AfxMessageBox("Retry the copy?", MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDOK);

  const auto& shown = hl::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "Save changes?");
  EXPECT_EQ(shown[0].caption, "Title");
  EXPECT_EQ(shown[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(shown[0].answer, IDYES);
  EXPECT_EQ(shown[1].caption, "Show Player");  // the framework's box carries the application's name
  EXPECT_EQ(shown[1].answer, IDCANCEL);
  EXPECT_EQ(shown[2].text, "");
  EXPECT_EQ(shown[2].caption, "Error");  // no caption given
  EXPECT_EQ(hl::PendingMessageBoxAnswers(), 0u);
  // The caption outlasts the boxes, so it is cleared here rather than left to later tests.
  platform::SetMessageBoxCaption("");
}

// Closing answers Cancel where the box has that button, OK for a lone OK, No for Yes/No and Abort
// for Abort/Retry/Ignore. Icon and default-button bits in the type must not change that.
TEST(MessageBox, UnexpectedBoxFailsTheTestWithItsTextAndIsClosed) {
  struct Case {
    UINT type;
    int closeAnswer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},  {MB_OKCANCEL, IDCANCEL},      {MB_YESNOCANCEL, IDCANCEL},
      {MB_RETRYCANCEL, IDCANCEL},    {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_ABORTRETRYIGNORE, IDABORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    int answer = 0;
    // The macro passes only if the statement causes exactly one non-fatal failure with this text
    // in it. The assignment inside it still takes effect, so the answer can be checked afterwards.
    EXPECT_NONFATAL_FAILURE(answer = MessageBox(nullptr, "This file is corrupted", "Player", c.type),
                            "unexpected message box \"This file is corrupted\"");
    EXPECT_EQ(answer, c.closeAnswer);
  }
  // Unexpected boxes are recorded as well, one for each case.
  EXPECT_EQ(hl::ShownMessageBoxes().size(), std::size(cases));
}

TEST(MessageBox, ExpectedTextAndButtonsAreChecked) {
  hl::ExpectMessageBox(IDOK, "File not found");
  EXPECT_NONFATAL_FAILURE(MessageBox(nullptr, "Disk full", "", MB_OK), "where \"File not found\" was expected");

  // An answer the box cannot give fails, and the box is closed instead.
  hl::ExpectMessageBox(IDYES);
  int answer = 0;
  // IDYES is 6, and a box with OK and Cancel has no such button.
  EXPECT_NONFATAL_FAILURE(answer = MessageBox(nullptr, "Stop?", "", MB_OKCANCEL), "has no button for the answer 6");
  EXPECT_EQ(answer, IDCANCEL);
}

TEST(MessageBox, AnswersLeftUnusedFailTheTest) {
  hl::ExpectMessageBox(IDNO, "Overwrite?");
  EXPECT_NONFATAL_FAILURE(testsupport::CheckHeadlessExpectations(), "never came (\"Overwrite?\")");
  // The check drops them, so the listener's own check at the end passes.
  EXPECT_EQ(hl::PendingMessageBoxAnswers(), 0u);
}

// In the line, "\r\n", a lone "\r" and a lone "\n" each become a backslash and an "n", also at the
// end of the text. Backslashes already in the text, as in a path, stay as they are.
TEST(MessageBox, ADisplayLessRunWritesEachBoxAsOneLineAndClosesIt) {
  struct Case {
    const char* text;
    const char* caption;
    const char* line;
  };
  const Case cases[] = {
      {"Cannot find the file\nZ:\\show.zvd", "ZVR Player", "message box: ZVR Player: Cannot find the file\\nZ:\\show.zvd"},
      {"one\r\ntwo\rthree\n\n", "Error", "message box: Error: one\\ntwo\\nthree\\n\\n"},
      // Windows-1252 in, UTF-8 out.
      {"Caf\xE9 \x80", "Pr\xE9sentation", "message box: Pr\xC3\xA9sentation: Caf\xC3\xA9 \xE2\x82\xAC"},
      {"", "", "message box: : "},
  };
  for (const Case& c : cases) EXPECT_EQ(hl::MessageBoxLine(c.text, c.caption), c.line) << c.text;

  // Nothing is queued and nothing fails: each box gets the answer of closing it.
  hl::WriteMessageBoxesToStderr(true);
  EXPECT_EQ(MessageBox(nullptr, "Stop?", "Show", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Again?", "Show", MB_RETRYCANCEL), IDCANCEL);
  // A queued answer is still used.
  hl::ExpectMessageBox(IDYES, "Go on?");
  // Closing this box would have answered IDNO, so IDYES can only come from the queue.
  EXPECT_EQ(MessageBox(nullptr, "Go on?", "Show", MB_YESNO), IDYES);
  // Reset also leaves the stderr mode, which is why the next unexpected box fails again.
  hl::Reset();
  EXPECT_NONFATAL_FAILURE(MessageBox(nullptr, "Stop?", "Show", MB_OK), "unexpected message box");
}
