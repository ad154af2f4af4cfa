// The espeak-ng speech service: what counts as installed, the pitch and speed mapping,
// and real speech rendered into a buffer, compared with the espeak-ng program's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/Speech.h"
#include "support/TempDir.h"

using testsupport::TempDir;

namespace {

// The cases fit a straight line from 47 Hz at 0 to 200 Hz at 100, rounded to the nearest whole: 48
// Hz gives 100 / 153 = 0.65, so 1, while 123 Hz (49.67) and 124 Hz (50.33) both give 50.
TEST(EspeakSpeech, MapsPitchAndSpeed) {
  struct {
    int hertz, pitch;
  } pitches[] = {{47, 0}, {123, 50}, {200, 100}, {124, 50}, {48, 1}};
  for (const auto& c : pitches) EXPECT_EQ(platform::EspeakSpeech::MapPitch(c.hertz), c.pitch) << c.hertz;
  // 80 is the lowest rate handed on; slower speeds keep it and lengthen the gap instead. 79 is
  // still too close to 80 to need one, 40 gives 21 and 30 gives 35.
  struct {
    int wpm, rate, gap;
  } speeds[] = {{449, 449, 0}, {80, 80, 0}, {79, 80, 0}, {40, 80, 21}, {30, 80, 35}};
  for (const auto& c : speeds) {
    // No case expects -1, so an output that MapSpeed leaves unwritten fails the test.
    int rate = -1, gap = -1;
    platform::EspeakSpeech::MapSpeed(c.wpm, rate, gap);
    EXPECT_EQ(rate, c.rate) << c.wpm;
    EXPECT_EQ(gap, c.gap) << c.wpm;
  }
}

TEST(EspeakSpeech, AnEmptyDataFolderIsNotInstalled) {
  TempDir dir;
  const char* saved = std::getenv("ESPEAK_DATA_PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned; afterwards `saved`
  // only tells whether the variable was set at all.
  const std::string restore = saved != nullptr ? saved : "";
  setenv("ESPEAK_DATA_PATH", dir.path().c_str(), 1);
  platform::EspeakSpeech speech([](const short*, int) {});
  EXPECT_FALSE(speech.EngineInstalled());
  EXPECT_EQ(speech.CreateEngine(), nullptr);
  // Put back before the last check, which asks the same object again: the answer has to follow the
  // variable at the time of the call, not at construction.
  if (saved != nullptr) setenv("ESPEAK_DATA_PATH", restore.c_str(), 1);
  else unsetenv("ESPEAK_DATA_PATH");
  EXPECT_TRUE(speech.EngineInstalled()) << speech.EngineFilePath();
}

// The samples of a WAV file's data chunk (16-bit mono).
std::vector<int16_t> WavSamples(const std::string& path) {
  // A file that cannot be opened reads as no bytes, so the result is empty rather than an error.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const size_t data = bytes.find("data");
  std::vector<int16_t> samples;
  if (data == std::string::npos) return samples;
  // Skips the four-letter tag and the four-byte size after it, then reads pairs to the end of the
  // file, low byte first: 34 12 becomes 0x1234. An odd last byte is dropped.
  for (size_t i = data + 8; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return samples;
}

// Loudness as a fraction of full scale, from 0 to 1; no samples count as silence, which also
// avoids dividing by zero.
double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += (s / 32768.0) * (s / 32768.0);
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

TEST(EspeakSpeech, SpeaksTextsInOrderAsTheProgramDoes) {
  std::vector<int16_t> samples;
  // The callback appends to `samples` by reference, so the vector is declared first and outlives
  // the service.
  platform::EspeakSpeech speech([&](const short* s, int n) { samples.insert(samples.end(), s, s + n); });
  ASSERT_TRUE(speech.EngineInstalled());
  {
    std::unique_ptr<platform::TtsEngine> engine = speech.CreateEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->Attributes(), nullptr);
    engine->Speak("Hello world.");
    engine->Speak("Caf\xE9 cr\xE8me");  // Windows-1252
    // Releasing the engine finishes what it was given.
  }
  TempDir dir;
  const std::string a = dir.path() + "/a.wav", b = dir.path() + "/b.wav";
  ASSERT_EQ(std::system(("espeak-ng -v en -w " + a + " 'Hello world.'").c_str()), 0);
  // The same words as the second Speak, here in the source file's own encoding instead of
  // Windows-1252.
  ASSERT_EQ(std::system(("espeak-ng -v en -w " + b + " 'Café crème'").c_str()), 0);
  std::vector<int16_t> expected = WavSamples(a);
  const std::vector<int16_t> second = WavSamples(b);
  expected.insert(expected.end(), second.begin(), second.end());
  ASSERT_FALSE(expected.empty());
  // Only loudness and length are compared, not the samples themselves; this rules out silence of
  // the right length.
  EXPECT_GT(Rms(samples), 0.02);
  EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(expected.size()), expected.size() * 0.05);
  // One second or more of speech at 22,050 samples a second.
  EXPECT_GT(samples.size(), 22050u);
}

TEST(EspeakSpeech, SlowSpeedStretchesTheSpeech) {
  auto render = [](int wpm) {
    std::vector<int16_t> samples;
    platform::EspeakSpeech speech([&](const short* s, int n) { samples.insert(samples.end(), s, s + n); });
    std::unique_ptr<platform::TtsEngine> engine = speech.CreateEngine();
    // An empty result makes `normal` 0, which stops the test before the division.
    if (!engine) return samples;
    engine->Attributes()->SetSpeed(wpm);
    engine->Speak("one two three four five six seven eight nine ten");
    // Must come before the return: the result is taken before the locals are destroyed, so speech
    // finished by the engine's destructor would come too late to be counted.
    engine.reset();
    return samples;
  };
  const double normal = static_cast<double>(render(80).size());
  const double slow = static_cast<double>(render(40).size());
  ASSERT_GT(normal, 0);
  // At 40 the rate is still 80 and the gaps alone stretch the speech, so the ratio is only roughly
  // 2; 1.5 to 2.5 passes.
  EXPECT_NEAR(slow / normal, 2.0, 0.5);
}

}  // namespace
