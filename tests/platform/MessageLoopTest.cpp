/*
 * Exercises the message queue, window timers, SendMessage, nested pumps, modal loops and timed
 * waits on the headless backend. A typical test makes a window with Make, drains the paint of its
 * creation, then posts messages, raises input or moves the clock, and checks what comes out and in
 * what order. Time is virtual: it moves by AdvanceClock, by Sleep, or when a wait has nothing to
 * take and jumps to the next timer or deadline. The two tests in which another thread must wake a
 * sleeping one switch to the real clock and have to switch back before they end.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestWindows.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace hl = platform::headless;
using testwindows::Drain;
using testwindows::Make;

namespace {

// The three numbers are consecutive, so a range test from WM_A to WM_C, as in the stop test of the
// pump, matches exactly these.
constexpr UINT WM_A = WM_APP + 1;
constexpr UINT WM_B = WM_APP + 2;
constexpr UINT WM_C = WM_APP + 3;

// The WM_TIMER ids that can be taken now, in order (taking them restarts the timers).
std::vector<UINT_PTR> TakeTicks(HWND hWnd) {
  // The filter leaves paints, input and posted messages in the queue, so ticks can be counted
  // without draining first. The loop ends because a taken tick is not due again until its timer's
  // next beat, and peeking does not move the virtual clock.
  std::vector<UINT_PTR> ids;
  MSG msg;
  while (PeekMessage(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(msg.wParam);
  return ids;
}

}  // namespace

// Probes both sides of each period: one millisecond short of it nothing may be due, and one
// millisecond later exactly one tick must be. Asked for 9, the clock goes 9 and then 1, so the
// tick falls at 10.
TEST(Timer, PeriodsBelowTheMinimumAreTenMilliseconds) {
  struct Case {
    UINT asked;
    DWORD period;
  };
  const Case cases[] = {{0, 10}, {1, 10}, {9, 10}, {10, 10}, {11, 11}, {250, 250}};
  HWND hWnd = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(SetTimer(hWnd, 7, c.asked, nullptr), 7u);
    hl::AdvanceClock(c.period - 1);
    EXPECT_TRUE(TakeTicks(hWnd).empty());
    hl::AdvanceClock(1);
    EXPECT_EQ(TakeTicks(hWnd), std::vector<UINT_PTR>{7});
    // Without this the timer would live on into the next case, whose SetTimer should start a new
    // one and not restart an old one.
    KillTimer(hWnd, 7);
  }
}

// Counted from SetTimer, beats fall at 100, 200 and so on to 1000, and the clock stands at 1050
// when the merged tick is taken. The next one is due at 1100, not at 1150, so taking a tick late
// does not shift the beat.
TEST(Timer, TicksThatFallWhileWaitingMergeAndTheNextKeepsToThePeriod) {
  HWND hWnd = Make();
  Drain();  // the paint of its creation
  SetTimer(hWnd, 1, 100, nullptr);
  hl::AdvanceClock(1050);  // ten periods passed
  MSG msg;
  // Peeking with PM_NOREMOVE must neither use up the tick nor restart the timer, or TakeTicks
  // below would come back empty.
  ASSERT_TRUE(PeekMessage(&msg, hWnd, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(TakeTicks(hWnd).size(), 1u);  // one tick, not ten
  hl::AdvanceClock(49);                   // the next falls at 1100, on the timer's own beat
  EXPECT_TRUE(TakeTicks(hWnd).empty());
  hl::AdvanceClock(1);
  EXPECT_EQ(TakeTicks(hWnd).size(), 1u);
}

// Counted from the first SetTimer, the second at 60 moves the due time from 100 to 160. The clock
// is looked at when it stands at 120, where nothing is due, and again at 160.
TEST(Timer, SettingAnIdAgainRestartsItAndDropsItsPendingTick) {
  HWND hWnd = Make();
  SetTimer(hWnd, 4, 100, nullptr);
  hl::AdvanceClock(60);
  SetTimer(hWnd, 4, 100, nullptr);
  hl::AdvanceClock(60);  // 120 since the first set: it would have fired at 100
  EXPECT_TRUE(TakeTicks(hWnd).empty());
  hl::AdvanceClock(40);
  EXPECT_EQ(TakeTicks(hWnd), std::vector<UINT_PTR>{4});

  // The clock now stands 150 past the last tick, so the one due at 100 is pending and has not been
  // taken. Setting the id again must discard it and count the new 300 from this moment.
  hl::AdvanceClock(150);  // due again
  SetTimer(hWnd, 4, 300, nullptr);
  EXPECT_TRUE(TakeTicks(hWnd).empty());
  hl::AdvanceClock(299);
  EXPECT_TRUE(TakeTicks(hWnd).empty());
  hl::AdvanceClock(1);
  EXPECT_EQ(TakeTicks(hWnd), std::vector<UINT_PTR>{4});
}

TEST(Timer, KillTimerDropsAPendingTickAndAnAbsentTimerIsHarmless) {
  HWND a = Make();
  HWND b = Make();
  SetTimer(a, 1, 50, nullptr);
  SetTimer(b, 1, 50, nullptr);
  hl::AdvanceClock(50);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, a, WM_TIMER, WM_TIMER, PM_NOREMOVE));  // a tick is due on both
  EXPECT_TRUE(KillTimer(a, 1));
  EXPECT_TRUE(TakeTicks(a).empty());
  // Both timers have id 1, so a KillTimer that went by the id alone would have taken this tick
  // too.
  EXPECT_EQ(TakeTicks(b), std::vector<UINT_PTR>{1});  // timers are per window
  // The return value tells whether there was a timer to remove: the first call removed it, so the
  // same call now reports FALSE.
  EXPECT_FALSE(KillTimer(a, 1));
  EXPECT_FALSE(KillTimer(a, 999));
  EXPECT_FALSE(KillTimer(nullptr, 1));
}

// The timers fall due at 10 (id 600), 20 (id 105) and 30 (id 0). That order differs both from the
// order they were set in and from the order of their ids, so neither can pass for it. Timer 600
// has been due three times by then but gives a single merged tick.
TEST(Timer, TicksComeInOrderOfDueTimeWithTheWindowAndId) {
  std::vector<testwindows::Seen> log;
  HWND hWnd = Make(testwindows::Logging(&log, {WM_TIMER}));
  SetTimer(hWnd, 0, 30, nullptr);  // id 0 is a valid window timer
  SetTimer(hWnd, 600, 10, nullptr);
  SetTimer(hWnd, 105, 20, nullptr);
  hl::AdvanceClock(30);
  Drain();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].wParam, 600u);
  EXPECT_EQ(log[1].wParam, 105u);
  EXPECT_EQ(log[2].wParam, 0u);
  for (const auto& seen : log) EXPECT_EQ(seen.hwnd, hWnd);
}

TEST(Timer, CallbacksRunForTheirTimersOnlyAndThreadTimersGetIds) {
  // A lambda must capture nothing to convert to a TIMERPROC, so the record has to be static. It is
  // cleared because it would outlast a repeated run of the test.
  static std::vector<UINT_PTR> fired;
  fired.clear();
  // The callback kills its own timer, as one-shot callbacks do.
  TIMERPROC proc = [](HWND h, UINT, UINT_PTR id, DWORD) {
    fired.push_back(id);
    KillTimer(h, id);
  };
  // With no window the id passed in does not name a new timer: both calls pass 0 and must get
  // different ids of their own, which the callback then receives.
  UINT_PTR first = SetTimer(nullptr, 0, 10, proc);
  UINT_PTR second = SetTimer(nullptr, 0, 10, proc);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(SetTimer(nullptr, first, 20, proc), first);  // an existing id restarts that timer
  // The restart gave the first timer a period of 20, so at 10 only the second is due.
  hl::AdvanceClock(10);
  Drain();
  EXPECT_EQ(fired, std::vector<UINT_PTR>{second});

  // A WM_TIMER whose lParam is not the callback of a live timer calls nothing.
  HWND hWnd = Make();
  // The pointer is the callback of a timer that still runs, the first one, but this window has no
  // timer 5. A dispatch that trusted lParam alone would call it and make fired two long.
  MSG forged{hWnd, WM_TIMER, 5, reinterpret_cast<LPARAM>(proc), 0, {}};
  DispatchMessage(&forged);
  EXPECT_EQ(fired.size(), 1u);
}

// A destroyed window's handle gets 0 back, the value that stands for failure, since no timer was
// made.
TEST(Timer, SetTimerOnAMissingWindowFails) {
  HWND hWnd = Make();
  DestroyWindow(hWnd);
  EXPECT_EQ(SetTimer(hWnd, 1, 10, nullptr), 0u);
}

// The sources are set up in reverse of the order they must come out in: timer, paint, click, quit,
// then the posted messages. Handing things out in order of arrival would therefore fail.
TEST(Queue, PostedMessagesComeFirstThenQuitInputPaintAndTimers) {
  std::vector<testwindows::Seen> log;
  HWND hWnd = Make(testwindows::Logging(&log));
  Drain();  // creation's own paint
  log.clear();
  SetTimer(hWnd, 1, 10, nullptr);
  hl::AdvanceClock(10);
  InvalidateRect(hWnd, nullptr, FALSE);
  hl::MouseInput(hWnd, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
  PostQuitMessage(3);
  PostMessage(hWnd, WM_A, 1, 0);
  PostMessage(hWnd, WM_B, 2, 0);

  // Drain stops at WM_QUIT and returns it as its last entry, so the click, the paint and the tick
  // wait for the second call.
  std::vector<MSG> taken = Drain();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].message, WM_A);
  EXPECT_EQ(taken[1].message, WM_B);
  EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(taken[2].wParam, 3u);
  taken = Drain();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_TIMER));
}

TEST(Queue, FiltersSelectByWindowAndRangeAndNoRemoveLeavesTheMessage) {
  HWND parent = Make();
  HWND child = Make(nullptr, {.style = WS_CHILD | WS_VISIBLE, .parent = parent});
  HWND other = Make();
  Drain();
  PostMessage(other, WM_A, 0, 0);
  PostMessage(child, WM_B, 0, 0);
  PostMessage(parent, WM_C, 0, 0);
  PostMessage(nullptr, WM_A, 9, 0);

  MSG msg;
  // The queue holds messages for other, child, parent and the thread, in that order. The filter
  // skips the one for other and stops at the child's, ahead of the parent's own.
  ASSERT_TRUE(PeekMessage(&msg, parent, 0, 0, PM_NOREMOVE));  // a window's filter takes its children's too
  EXPECT_EQ(msg.hwnd, child);
  // The range passes over the child's WM_B, which was posted earlier, and leaves it in place.
  ASSERT_TRUE(PeekMessage(&msg, parent, WM_C, WM_C, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, parent);
  ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);  // -1 takes the thread's own messages
  EXPECT_EQ(msg.wParam, 9u);
  // What the filters passed over is still there in the order it was posted.
  std::vector<MSG> rest = Drain();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].hwnd, other);
  EXPECT_EQ(rest[1].hwnd, child);

  // A peek with a window filter must also leave the quit pending, since the peek with a null
  // filter after it still has to find it.
  PostQuitMessage(0);
  EXPECT_FALSE(PeekMessage(&msg, parent, 0, 0, PM_REMOVE));  // quit only comes with a null filter
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

// The message for a was queued while the window still lived, so DestroyWindow has to remove it
// from the queue, and the one for b must stay.
TEST(Queue, PostingToAMissingWindowFailsAndDestroyingDropsItsMessages) {
  HWND a = Make();
  HWND b = Make();
  Drain();
  PostMessage(a, WM_A, 0, 0);
  PostMessage(b, WM_B, 0, 0);
  DestroyWindow(a);
  EXPECT_FALSE(PostMessage(a, WM_A, 0, 0));
  std::vector<MSG> taken = Drain();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].hwnd, b);
}

TEST(Queue, GetMessageOnTheVirtualClockMovesTimeToTheNextTimer) {
  HWND hWnd = Make();
  Drain();
  DWORD start = GetTickCount();
  // Neither making a window nor draining the queue may move the virtual clock, so it still shows
  // its starting value here.
  EXPECT_EQ(start, hl::kClockStart);
  SetTimer(hWnd, 2, 250, nullptr);
  MSG msg;
  // Nothing is pending, so instead of sleeping GetMessage moves the clock the 250 ms to the
  // timer's due time and returns the tick stamped with that time.
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(GetTickCount() - start, 250u);
  EXPECT_EQ(msg.time, GetTickCount());
}

// With no message, timer or idle handler nothing could end the wait, so the backend reports a test
// failure and hands out WM_QUIT instead of hanging. The macro catches that failure and requires
// its text. The variable starts as TRUE so that the later check proves it was assigned.
TEST(Queue, ALoopThatCouldWaitForEverFailsTheTestAndGetsQuit) {
  MSG msg{};
  BOOL got = TRUE;
  EXPECT_NONFATAL_FAILURE(got = GetMessage(&msg, nullptr, 0, 0), "waits for ever");
  EXPECT_FALSE(got);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST(Queue, AnIdleHandlerFeedsTheWaitingLoop) {
  int calls = 0;
  // Returning true says that the handler did something, so the loop looks at the queue again and,
  // finding it empty, calls the handler once more. The third call posts the quit that ends
  // GetMessage.
  hl::SetIdleHandler([&calls] {
    if (++calls == 3) PostQuitMessage(7);
    return true;
  });
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(calls, 3);
}

TEST(Queue, AnIdleHandlerThatDoesNothingLetsTheClockMoveToTheTimer) {
  HWND hWnd = Make();
  Drain();
  int calls = 0;
  // Returning false says there was nothing to do. The wait then goes straight to the timer 70 ms
  // ahead, which is why one call is enough.
  hl::SetIdleHandler([&calls] {
    ++calls;
    return false;
  });
  SetTimer(hWnd, 1, 70, nullptr);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(GetTickCount() - hl::kClockStart, 70u);
  EXPECT_EQ(calls, 1);
}

// Both threads post at the same time, so how WM_A and WM_B mix is not fixed. What must hold is
// that none of the 2000 from each thread is lost and that each thread's own messages keep their
// order, hence the two counters.
TEST(Queue, MessagesPostedFromOtherThreadsAllArriveInTheirOrder) {
  HWND hWnd = Make();
  Drain();
  constexpr WPARAM kEach = 2000;
  std::thread worker([hWnd] {
    for (WPARAM i = 0; i < kEach; ++i) PostMessage(hWnd, WM_B, i, 0);
  });
  for (WPARAM i = 0; i < kEach; ++i) PostMessage(hWnd, WM_A, i, 0);
  // The join comes before Drain, so the worker's last message is in the queue by the time it is
  // emptied.
  worker.join();
  WPARAM nextA = 0;
  WPARAM nextB = 0;
  for (const MSG& m : Drain()) {
    if (m.message == WM_A) {
      EXPECT_EQ(m.wParam, nextA++);
    } else if (m.message == WM_B) {
      EXPECT_EQ(m.wParam, nextB++);
    }
  }
  EXPECT_EQ(nextA, kEach);
  EXPECT_EQ(nextB, kEach);
}

// Sleep(0) has to move the virtual clock by 1 ms. Otherwise code that spins until the tick count
// changes would never finish. Six spins make 6 ms, and Sleep(100) brings the total to 106.
TEST(Queue, SleepMovesTheVirtualClockSoWaitsForTheTickEnd) {
  DWORD start = GetTickCount();
  int spins = 0;
  while (GetTickCount() - start < 6) {
    Sleep(0);
    ++spins;
  }
  EXPECT_EQ(spins, 6);
  Sleep(100);
  EXPECT_EQ(GetTickCount() - start, 106u);
  EXPECT_EQ(timeGetTime(), GetTickCount());
}

TEST(SendMessage, RunsTheProcedureAtOnceAndNests) {
  std::vector<std::string> trace;
  // Declared before its window exists because the first procedure captures it by reference and
  // reads it only when WM_A arrives, after it has been assigned.
  HWND b = nullptr;
  HWND a = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_A) {
      trace.push_back("a:A");
      LRESULT r = SendMessage(b, WM_B, 0, 0);
      trace.push_back("a:A got " + std::to_string(r));
      return r + 1;
    }
    if (m == WM_C) {
      trace.push_back("a:C");
      return 10;
    }
    return DefWindowProc(h, m, w, l);
  });
  b = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_B) {
      trace.push_back("b:B");
      return SendMessage(a, WM_C, 0, 0) * 2;
    }
    return DefWindowProc(h, m, w, l);
  });
  // The result is built from the inside out: WM_C returns 10, the second window doubles it to 20,
  // and the first adds 1. Its procedure is entered again for WM_C while its WM_A handler is still
  // running.
  EXPECT_EQ(SendMessage(a, WM_A, 0, 0), 21);
  EXPECT_EQ(trace, (std::vector<std::string>{"a:A", "b:B", "a:C", "a:A got 20"}));
  EXPECT_EQ(SendMessage(nullptr, WM_A, 0, 0), 0);
}

// The handler goes on using its captured variables after DestroyWindow, so the procedure must stay
// alive until it returns. Its result of 5 still reaches the sender, while a later send to the dead
// handle gives 0.
TEST(SendMessage, AWindowMayDestroyItselfInsideItsOwnHandler) {
  std::vector<UINT> after;
  HWND hWnd = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_A) {
      DestroyWindow(h);
      after.push_back(IsWindow(h) ? 1u : 0u);
      return 5;
    }
    return DefWindowProc(h, m, w, l);
  });
  EXPECT_EQ(SendMessage(hWnd, WM_A, 0, 0), 5);
  EXPECT_EQ(after, std::vector<UINT>{0});
  EXPECT_EQ(SendMessage(hWnd, WM_A, 0, 0), 0);
}

TEST(Pump, RunsInsideAHandlerAndTakesEverythingPending) {
  std::vector<std::string> trace;
  HWND hWnd = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    switch (m) {
      case WM_A: {
        trace.push_back("A begins");
        platform::PumpResult r = platform::PumpPending();
        trace.push_back(r == platform::PumpResult::Empty ? "A: pump ran dry" : "A: pump stopped");
        return 0;
      }
      case WM_B: trace.push_back("B"); return 0;
      case WM_TIMER: trace.push_back("tick " + std::to_string(w)); KillTimer(h, w); return 0;
      // Breaks out to DefWindowProc, which validates the window. A paint left unvalidated would
      // stay pending and the pump would not run dry.
      case WM_PAINT: trace.push_back("paint"); break;
    }
    return DefWindowProc(h, m, w, l);
  });
  // The paint of creation went into the trace too, so the trace is cleared before the part that is
  // checked.
  Drain();
  trace.clear();
  SetTimer(hWnd, 3, 20, nullptr);
  hl::AdvanceClock(20);
  PostMessage(hWnd, WM_A, 0, 0);
  PostMessage(hWnd, WM_B, 0, 0);
  InvalidateRect(hWnd, nullptr, FALSE);
  // This takes WM_A only. The pump inside its handler then takes WM_B, the paint and the tick in
  // queue order, so their entries fall between the two of WM_A.
  Drain();
  EXPECT_EQ(trace, (std::vector<std::string>{"A begins", "B", "paint", "tick 3", "A: pump ran dry"}));
}

TEST(Pump, AQuitEndsTheNestedPumpAndIsPostedAgainForTheLoopsOutside) {
  std::vector<std::string> trace;
  HWND hWnd = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_A) {
      // Takes WM_B, WM_C and then the quit. Keeping the quit to itself would leave the outer
      // GetMessage without an end, so it posts it again with its exit code.
      platform::PumpResult r = platform::PumpPending();
      trace.push_back(r == platform::PumpResult::Quit ? "nested: quit" : "nested: other");
      return 0;
    }
    if (m == WM_B) trace.push_back("B");
    return DefWindowProc(h, m, w, l);
  });
  Drain();
  PostMessage(hWnd, WM_A, 0, 0);
  PostMessage(hWnd, WM_B, 0, 0);
  PostQuitMessage(42);
  PostMessage(hWnd, WM_C, 0, 0);  // stays queued: the quit comes after posted messages

  MSG msg;
  int loops = 0;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    ++loops;
    DispatchMessage(&msg);
  }
  EXPECT_EQ(msg.wParam, 42u);
  EXPECT_EQ(trace, (std::vector<std::string>{"B", "nested: quit"}));
  EXPECT_EQ(loops, 1);  // the outer loop saw WM_A only; WM_C went to the nested pump
}

// The stop test is asked after a message has been dispatched, so WM_B is still handled in full and
// WM_C is not touched. The empty first argument means that no message is filtered beforehand.
TEST(Pump, TheStopTestEndsItAfterTheMessageThatSetIt) {
  bool interrupt = false;
  std::vector<UINT> seen;
  HWND hWnd = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m >= WM_A && m <= WM_C) {
      seen.push_back(m);
      if (m == WM_B) interrupt = true;
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  });
  Drain();
  for (UINT m : {WM_A, WM_B, WM_C}) PostMessage(hWnd, m, 0, 0);
  EXPECT_EQ(platform::PumpPending({}, [&] { return interrupt; }), platform::PumpResult::Stopped);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_A, WM_B}));
  EXPECT_EQ(Drain().size(), 1u);  // WM_C is still there
}

TEST(Pump, PreTranslateEatsMessagesAndKeyPressesAreTranslated) {
  std::vector<UINT> seen;
  HWND hWnd = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Records the character for WM_CHAR and the message number for a key press, so one list shows
    // both kinds.
    if (m == WM_KEYDOWN || m == WM_CHAR) seen.push_back(m == WM_CHAR ? static_cast<UINT>(w) : m);
    return DefWindowProc(h, m, w, l);
  });
  Drain();
  // KeyInput names no window: key messages go to the one with the focus.
  SetFocus(hWnd);
  hl::KeyInput(WM_KEYDOWN, VK_LEFT);
  hl::KeyInput(WM_KEYDOWN, 'Q');
  // Returning true for the left arrow keeps it from being dispatched. The Q is passed on and
  // translated, and gives a small q because Shift is not down.
  platform::PumpPending([](MSG& msg) { return msg.message == WM_KEYDOWN && msg.wParam == VK_LEFT; });
  EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, 'q'}));
}

TEST(ModalLoop, EndsOnRequestWithItsResult) {
  HWND hWnd = Make([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) {
      KillTimer(h, w);
      platform::EndModalLoop(h, 17);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  });
  SetTimer(hWnd, 1, 500, nullptr);
  DWORD start = GetTickCount();
  // Nothing but the timer is pending, so the loop moves the clock 500 ms to its tick, whose
  // handler asks for the end with 17.
  EXPECT_EQ(platform::RunModalLoop(hWnd), 17);
  EXPECT_EQ(GetTickCount() - start, 500u);
  EXPECT_EQ(platform::ModalLoopDepth(), 0);
  EXPECT_FALSE(platform::EndModalLoop(hWnd, 1));  // none runs now
}

// The outer loop dispatches WM_A, whose handler starts the inner loop. At 100 ms timer 1 asks the
// outer loop to end, but the inner one sits on top of it on the stack and runs on. At 200 ms timer
// 2 ends the inner one with 2, and only then can the outer one return its 1.
TEST(ModalLoop, NestedLoopsEndInnermostFirst) {
  std::vector<std::string> trace;
  HWND inner = nullptr;
  HWND outer = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_A) {
      trace.push_back("inner begins");
      int r = platform::RunModalLoop(inner);
      trace.push_back("inner returned " + std::to_string(r) + " at depth " +
                      std::to_string(platform::ModalLoopDepth()));
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  });
  inner = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) {
      KillTimer(h, w);
      if (w == 1) {
        // Ending the outer loop first does not end the inner one.
        EXPECT_TRUE(platform::EndModalLoop(outer, 1));
        trace.push_back("outer asked to end");
        SetTimer(h, 2, 100, nullptr);
      } else {
        trace.push_back("inner asked to end");
        EXPECT_TRUE(platform::EndModalLoop(inner, 2));
      }
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  });
  SetTimer(inner, 1, 100, nullptr);
  PostMessage(outer, WM_A, 0, 0);
  EXPECT_EQ(platform::RunModalLoop(outer), 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"inner begins", "outer asked to end", "inner asked to end",
                                             "inner returned 2 at depth 1"}));
}

// Both ends return -1, but they leave different things behind: a quit is put back in the queue for
// the loop outside, while destroying the window leaves nothing.
TEST(ModalLoop, AQuitOrTheWindowsDestructionEndsIt) {
  HWND hWnd = Make([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_A) PostQuitMessage(5);
    if (m == WM_B) DestroyWindow(h);
    return DefWindowProc(h, m, w, l);
  });
  PostMessage(hWnd, WM_A, 0, 0);
  EXPECT_EQ(platform::RunModalLoop(hWnd), -1);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // posted again for the loop outside
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 5u);

  PostMessage(hWnd, WM_B, 0, 0);
  EXPECT_EQ(platform::RunModalLoop(hWnd), -1);
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Loops ended from outside our queue, with nothing queued: the idle handler stands for
// what a real backend runs while the loop waits (a GTK signal, a GLib source).
TEST(ModalLoop, EndsOnItsOwnConditionWithNothingQueued) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and get the window as
    // an argument.
    void (*end)(HWND);
    int result;
  };
  const Case cases[] = {
      {"EndModalLoop", [](HWND h) { platform::EndModalLoop(h, 31); }, 31},
      {"DestroyWindow", [](HWND h) { DestroyWindow(h); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND hWnd = Make();
    Drain();
    int calls = 0;
    hl::SetIdleHandler([&] {
      // Once: a loop that waits on after it was ended finds nothing more to do and
      // fails the test as a loop that waits for ever.
      if (++calls > 1) return false;
      c.end(hWnd);
      return true;
    });
    EXPECT_EQ(platform::RunModalLoop(hWnd), c.result);
    // The loop has to test its own end after the handler returns true, before it waits again. A
    // second call would mean that it had missed it.
    EXPECT_EQ(calls, 1);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // no quit was made of it
    // The handler refers to locals of this pass, so it has to be removed before they go out of
    // scope.
    hl::SetIdleHandler({});
    if (IsWindow(hWnd)) DestroyWindow(hWnd);
  }
}

TEST(ModalLoop, ALoopEndsWhenAnotherThreadMakesItsConditionTrueAndWakesTheBackend) {
  hl::UseRealClock(true);
  std::atomic<bool> answered{false};
  std::atomic<bool> stop{false};
  // The answer is stored before Wake, so the loop finds the condition true when it tests it on
  // waking. No message is posted, so Wake is what gets the sleeping loop to look again.
  std::thread answerer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    answered = true;
    platform::CurrentBackend().Wake();
  });
  // Ends the loop with a quit instead if it waits on.
  std::thread watchdog([&] {
    // Checks the flag every 10 ms for up to 5 seconds, so it leaves soon after the loop has ended.
    for (int i = 0; i < 500 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!stop) PostQuitMessage(9);
  });
  const platform::LoopEnd end = platform::RunLoopUntil([&] { return answered.load(); });
  // Set before the joins, or joining the watchdog would take its full 5 seconds.
  stop = true;
  answerer.join();
  watchdog.join();
  EXPECT_EQ(end, platform::LoopEnd::Done);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  hl::UseRealClock(false);
}

TEST(ModalLoop, TheConditionIsTestedAfterEveryMessageAndAQuitEndsTheLoop) {
  int seen = 0;
  HWND hWnd = Make([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_A) ++seen;
    return DefWindowProc(h, m, w, l);
  });
  Drain();
  for (int i = 0; i < 3; ++i) PostMessage(hWnd, WM_A, 0, 0);
  // Three messages are queued and the condition turns true at the second, so the third must stay.
  // The next loop dispatches it before the quit, as posted messages come first, which brings the
  // count to 3.
  EXPECT_EQ(platform::RunLoopUntil([&] { return seen == 2; }), platform::LoopEnd::Done);
  EXPECT_EQ(seen, 2);
  PostQuitMessage(4);
  EXPECT_EQ(platform::RunLoopUntil([] { return false; }), platform::LoopEnd::Quit);
  EXPECT_EQ(seen, 3);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // posted again for the loops outside
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 4u);
}

// The wait of the commands that pace themselves: it ends at the first of a message that
// can be taken and the deadline, takes nothing, and on the virtual clock moves the clock
// only as far as that first one.
TEST(WaitUntil, EndsAtTheFirstOfAMessageAndTheDeadline) {
  struct Case {
    const char* name;
    int timerAfter;    // a timer due after this many ms, -1 none
    bool posted;       // a message already queued
    int deadlineAfter;  // ms from now, may lie in the past
    platform::WaitEnd end;
    DWORD clockMoved;
  };
  const Case cases[] = {
      {"DeadlineWithNothingQueued", -1, false, 6, platform::WaitEnd::Deadline, 6},
      {"TimerBeforeTheDeadline", 12, false, 20, platform::WaitEnd::Message, 12},
      {"TimerAfterTheDeadline", 30, false, 20, platform::WaitEnd::Deadline, 20},
      {"PostedMessageAtOnce", 12, true, 20, platform::WaitEnd::Message, 0},
      {"DeadlinePassedAtOnce", -1, false, -3, platform::WaitEnd::Deadline, 0},
      {"DeadlineNow", 12, false, 0, platform::WaitEnd::Deadline, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The wait takes nothing, so the timer or message of one case would still be there for the
    // next.
    hl::Reset();
    HWND hWnd = Make();
    Drain();
    if (c.timerAfter >= 0) SetTimer(hWnd, 1, static_cast<UINT>(c.timerAfter), nullptr);
    if (c.posted) PostMessage(hWnd, WM_A, 0, 0);
    const DWORD start = GetTickCount();
    // For -3 the cast gives 4294967293, and the unsigned sum wraps round to 3 ms before start. The
    // wait must see that as past and not as a deadline far ahead.
    EXPECT_EQ(platform::WaitMessageUntil(start + static_cast<DWORD>(c.deadlineAfter)), c.end);
    EXPECT_EQ(GetTickCount() - start, c.clockMoved);
    // Nothing was taken.
    MSG msg;
    // A message can be taken exactly when the wait ended for one. In the case with the timer at 30
    // and the deadline at 20, the clock stops at 20 and the tick is not yet due.
    EXPECT_EQ(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE, c.end == platform::WaitEnd::Message);
  }
}

TEST(WaitUntil, WithoutADeadlineItWaitsForTheNextTimer) {
  HWND hWnd = Make();
  Drain();
  SetTimer(hWnd, 1, 500, nullptr);
  const DWORD start = GetTickCount();
  EXPECT_EQ(platform::WaitMessageUntil(std::nullopt), platform::WaitEnd::Message);
  EXPECT_EQ(GetTickCount() - start, 500u);
}

// The wait itself hands out no message, so the quit made for it stays in the queue for the
// caller's loop to find.
TEST(WaitUntil, NothingThatCouldEverComeIsReportedAndEndsAsAQuit) {
  platform::WaitEnd end = platform::WaitEnd::Message;
  EXPECT_NONFATAL_FAILURE(end = platform::WaitMessageUntil(std::nullopt), "waits for ever");
  EXPECT_EQ(end, platform::WaitEnd::Quit);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

// On the real clock the thread sleeps: a message posted by another thread ends the wait
// long before its deadline.
TEST(WaitUntil, OnTheRealClockAPostFromAnotherThreadWakesIt) {
  hl::UseRealClock(true);
  HWND hWnd = Make();
  Drain();
  const auto begun = std::chrono::steady_clock::now();
  std::thread poster([hWnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessage(hWnd, WM_A, 0, 0);
  });
  // The deadline is a minute away and the post comes after about 30 ms. The limit of 30 seconds
  // below tells the two apart with plenty of room for a slow machine.
  EXPECT_EQ(platform::WaitMessageUntil(GetTickCount() + 60000), platform::WaitEnd::Message);
  poster.join();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
  const DWORD start = GetTickCount();
  // The first wait left WM_A in the queue. If it stayed, the second wait would end at once with
  // Message and not reach its deadline.
  Drain();
  EXPECT_EQ(platform::WaitMessageUntil(start + 20), platform::WaitEnd::Deadline);
  EXPECT_GE(GetTickCount() - start, 20u);
  hl::UseRealClock(false);
}
