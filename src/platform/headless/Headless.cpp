#include "platform/headless/Headless.h"

#include "platform/headless/HeadlessBackend.h"

namespace platform::headless {

namespace {
HeadlessBackend& Backend() { return HeadlessBackend::Instance(); }
}  // namespace

void AdvanceClock(DWORD ms) { Backend().AdvanceClock(ms); }
void UseRealClock(bool real) { Backend().SetRealClock(real); }
void SetIdleHandler(IdleHandler handler) { Backend().SetIdleHandler(std::move(handler)); }

void ExpectMessageBox(int answer) { Backend().ExpectMessageBox(answer, std::nullopt); }
void ExpectMessageBox(int answer, const std::string& text) { Backend().ExpectMessageBox(answer, text); }
const std::vector<MessageBoxRecord>& ShownMessageBoxes() { return Backend().ShownMessageBoxes(); }
size_t PendingMessageBoxAnswers() { return Backend().PendingMessageBoxAnswers(); }
std::vector<std::string> TakeUnusedMessageBoxAnswers() { return Backend().TakeUnusedMessageBoxAnswers(); }

void SetFailureHandler(FailureHandler handler) { Backend().SetFailureHandler(std::move(handler)); }

void Reset() { Backend().Reset(); }

}  // namespace platform::headless
