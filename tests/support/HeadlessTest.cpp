#include "support/HeadlessTest.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/Headless.h"

namespace testsupport {

void CheckHeadlessExpectations() {
  for (const std::string& line : platform::headless::TakeUnusedMessageBoxAnswers()) ADD_FAILURE() << line;
  if (const size_t unused = platform::headless::PendingDialogAnswers())
    ADD_FAILURE() << unused << " dialog answer(s) were queued for dialogs that never came";
}

namespace {

class HeadlessListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    platform::headless::Reset();
    platform::headless::SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
  }
  void OnTestEnd(const testing::TestInfo&) override {
    // The test's result is still the current one here, so these failures count for it.
    CheckHeadlessExpectations();
    platform::headless::SetFailureHandler(nullptr);
  }
};

// Runs before main, so the listener is in place before any test starts.
const bool g_bListenerInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new HeadlessListener);
  return true;
}();

}  // namespace

}  // namespace testsupport
