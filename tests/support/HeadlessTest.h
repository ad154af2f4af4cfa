// The bridge between the headless platform and GoogleTest. Every test program built from
// tests/<suite> links HeadlessTest.cpp itself (see tests/CMakeLists.txt), whose listener
//  - before each test resets the headless platform (windows, queue, timers, virtual clock
//    at platform::headless::kClockStart, message-box queue and record), and routes its
//    failures (an unexpected message box, a box with other text than expected, a message
//    loop that would wait for ever) to ADD_FAILURE with the box's text;
//  - after each test fails it for every queued message-box answer that no box used.
// So a test only queues answers: platform::headless::ExpectMessageBox(IDYES, "Text").
#pragma once

namespace testsupport {

// Fails the running test for every queued message-box answer no box used, and drops
// them. The listener calls it after each test; a test may call it earlier.
void CheckHeadlessExpectations();

}  // namespace testsupport
