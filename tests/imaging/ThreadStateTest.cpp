/*
 * Checks that the image library's working state belongs to the calling thread: one record per
 * thread, holding its own last error, JPEG comments, density and call depth. The tests run loaders
 * on extra threads, copy what those threads saw into locals, and compare after joining. The later
 * tests use a progress callback to look at the call depth from inside a running operation, and
 * check that the depth returns to its starting value afterwards.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ImageTestUtil.h"
#include "imaging/CallDepthGuard.h"
#include "imaging/ImageWorker.h"

using namespace imgtest;

TEST(ThreadState, OneRecordPerThreadFoundAgainThroughTheSlot) {
  ImageThreadStateHolder& holder = ImageThreadStateHolder::Instance();
  // Done before counting, so that the baseline includes this thread and the worker accounts for
  // the one extra record.
  GetImageThreadState();  // this thread's record exists
  const size_t before = holder.CountRecords();
  size_t afterFirst = 0, afterSecond = 0;
  ImageThreadState* first = nullptr;
  ImageThreadState* second = nullptr;
  std::thread t([&] {
    int w, h;
    LoadBmpFile(nullptr, &w, &h);
    // Counted before the test's own GetImageThreadState() call, so the new record must come from
    // the load itself.
    afterFirst = holder.CountRecords();
    first = GetImageThreadState();
    LoadJpegFile(nullptr, &w, &h);
    afterSecond = holder.CountRecords();
    second = GetImageThreadState();
  });
  t.join();
  EXPECT_EQ(afterFirst, before + 1);
  EXPECT_EQ(afterSecond, before + 1);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, GetImageThreadState());
  // The record of an ended thread stays on the list until exit.
  EXPECT_EQ(holder.CountRecords(), before + 1);
}

TEST(ThreadState, LastErrorBelongsToTheCallingThread) {
  const std::vector<BYTE> jpeg = ReadFile(DataPath("jpeg/flower_444.jpg"));
  int w, h;
  // The pointer is valid and only the length is 0, so this fails in the decoder rather than as a
  // bad parameter; the next load must then clear the code.
  EXPECT_EQ(LoadJpegMemory(jpeg.data(), 0, &w, &h), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_JPEG);
  HGLOBAL ok = LoadJpegMemory(jpeg.data(), UINT(jpeg.size()), &w, &h);
  EXPECT_EQ(LastError(), IMAGE_OK);
  GlobalFree(ok);

  int otherError = -1;
  std::thread t([&] {
    int tw, th;
    LoadBmpFile("/no/such/file.bmp", &tw, &th);
    otherError = LastError();
  });
  t.join();
  EXPECT_EQ(otherError, IMAGE_ERR_OPEN);
  EXPECT_EQ(LastError(), IMAGE_OK);
}

// Two threads decoding at once each keep their own comments, density and codes.
TEST(ThreadState, ConcurrentDecodesKeepTheirOwnResults) {
  const std::vector<BYTE> comments = ReadFile(DataPath("jpeg/made_comments.jpg"));
  const std::vector<BYTE> dense = ReadFile(DataPath("jpeg/1x1_exif_xmp.jpg"));
  const Pnm refComments = ReadPnm(DataPath("jpeg/made_comments.ppm"));
  const Pnm refDense = ReadPnm(DataPath("jpeg/1x1_exif_xmp.ppm"));
  struct Result {
    bool pixelsOk = true;
    std::vector<std::string> comments;
    int densityX = 0;
    int lastError = -1;
  } a, b;
  // The state is read on the decoding thread itself, since GetImageThreadState() called after the
  // join would give the main thread's record. One mismatch in 200 rounds leaves pixelsOk false.
  auto run = [](const std::vector<BYTE>& data, const Pnm& ref, Result& r) {
    for (int i = 0; i < 200; ++i) {
      int w, h;
      std::vector<BYTE> px = TakePicture(LoadJpegMemory(data.data(), UINT(data.size()), &w, &h));
      r.pixelsOk &= px == ref.rgb;
    }
    r.comments = GetImageThreadState()->m_jpegComments;
    r.densityX = GetImageThreadState()->m_nDensityX;
    r.lastError = LastError();
  };
  // std::thread copies its arguments, so std::ref is needed for the results to reach a and b.
  std::thread ta(run, std::cref(comments), std::cref(refComments), std::ref(a));
  std::thread tb(run, std::cref(dense), std::cref(refDense), std::ref(b));
  ta.join();
  tb.join();
  EXPECT_TRUE(a.pixelsOk);
  EXPECT_TRUE(b.pixelsOk);
  EXPECT_EQ(a.comments, (std::vector<std::string>{"first comment", "second"}));
  EXPECT_EQ(b.comments, (std::vector<std::string>{"Created with GIMP"}));
  EXPECT_EQ(a.densityX, 1);
  EXPECT_EQ(b.densityX, 300);
  EXPECT_EQ(a.lastError, IMAGE_OK);
  EXPECT_EQ(b.lastError, IMAGE_OK);
}

namespace {
int g_depthSeen = -1;
BOOL recordDepth(int, int) {
  g_depthSeen = GetImageThreadState()->m_nCallDepth;
  return TRUE;
}
}  // namespace

TEST(ThreadState, CallDepthIsRestoredOnEveryWayOut) {
  ImageThreadState* state = GetImageThreadState();
  const int before = state->m_nCallDepth;
  {
    ProgressScope scope(recordDepth);
    int w = 0, h = 0;
    GlobalFree(LoadJpegFile(DataPath("jpeg/flower_444.jpg").c_str(), &w, &h));
  }
  // The callback sees before + 1, so expecting 1 also relies on this thread starting at depth 0.
  EXPECT_EQ(g_depthSeen, 1);
  EXPECT_EQ(state->m_nCallDepth, before);
  int w, h;
  LoadJpegFile(DataPath("jpeg/flower_444.ppm").c_str(), &w, &h);  // fails inside libjpeg
  EXPECT_EQ(state->m_nCallDepth, before);
  try {
    ImageWorker worker;
    // A planted value, to show that constructing the guard resets the error.
    worker.m_nError = 99;
    CallDepthGuard guard(worker);
    EXPECT_EQ(worker.m_nError, IMAGE_OK);
    EXPECT_EQ(state->m_nCallDepth, before + 1);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(state->m_nCallDepth, before);
}

// Only the outermost operation of a thread reports progress.
TEST(ThreadState, NestedOperationsDoNotReportProgress) {
  ProgressScope scope(recordDepth);
  // Cleared because an earlier test leaves a depth here; still -1 at the end means the callback
  // never ran.
  g_depthSeen = -1;
  CallDepthScope outer;
  std::vector<BYTE> src(4 * 4 * 3, 9), dst(2 * 2 * 3);
  EXPECT_TRUE(ResizeRgbImage(src.data(), 4, 4, dst.data(), 2, 2));
  EXPECT_EQ(g_depthSeen, -1);
}
