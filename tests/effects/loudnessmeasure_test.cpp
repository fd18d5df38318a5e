// The loudness reading the loudness dialog shows: checked against FFmpeg's EBU R128 meter on files made by
// other programs, over ranges and channels, and on its own thread.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>
#include <stop_token>

#include "audiofiles.h"
#include "docfixture.h"
#include "effects/loudnessmeasure.h"

namespace sonvale {
namespace {

using testing::DocumentTest;

// The integrated loudness FFmpeg's ebur128 filter gives the file.
double FfmpegLoudness(const std::string& path) {
  // FFmpeg's ebur128 report is taken from the command's output.
  const std::string log =
      testing::CommandOutput("ffmpeg -nostdin -hide_banner -i '" + path + "' -af ebur128 -f null -");
  const size_t summary = log.rfind("Integrated loudness:");
  // A missing summary fails the test; 0.0 is returned only so the caller can continue.
  if (summary == std::string::npos) {
    ADD_FAILURE() << log;
    return 0.0;
  }
  // The value is the number that follows the first "I:" after the last summary heading.
  return std::stod(log.substr(log.find("I:", summary) + 2));
}

float LargestMagnitude(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (const float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

std::vector<float> Sine(double hz, double level, int64_t frames, int rate = 44100) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i)
    s[i] = static_cast<float>(level * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return s;
}

class LoudnessMeasureTest : public DocumentTest {
 protected:
  // Loads a file into a fresh document; callers check Ready before using it.
  std::unique_ptr<Twavefile> Load(const std::string& path) {
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    document->LoadFile(path);
    return document;
  }
};

TEST_F(LoudnessMeasureTest, ToneFilesReadAsFfmpegMeasuresThem) {
  struct TCase {
    const char* name;
    std::string command;  // makes `file`
  };
  const std::string file = folder_ + "/tone.wav";
  // Files with different rates, sample formats, channel counts and tone content, written by FFmpeg
  // and SoX.
  const TCase cases[] = {
      {"ffmpeg stereo 16 bit",
       "ffmpeg -nostdin -y -f lavfi -i 'sine=frequency=997:sample_rate=48000:duration=6' "
       "-af 'volume=0.3' -ac 2 -c:a pcm_s16le '" +
           file + "'"},
      {"sox mono 24 bit", "sox -n -r 44100 -b 24 -c 1 '" + file + "' synth 5 sine 440 vol 0.1"},
      {"sox stereo float, two tones",
       "sox -n -r 32000 -e floating-point -b 32 -c 2 '" + file + "' synth 4 sine 200 sine 3000 vol 0.7"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testing::RunQuietly(c.command));
    auto document = Load(file);
    ASSERT_TRUE(document->Ready);
    // The range is given as start and end, with the end equal to the length, so it covers the
    // whole file.
    const std::optional<TLoudnessReading> reading =
        MeasureLoudness(*document->Store(), kAllChannels, {0, document->Length});
    ASSERT_TRUE(reading.has_value());
    ASSERT_TRUE(reading->hasLoudness);
    // The loudness may differ from FFmpeg's by up to 0.2 LU, but the peak must equal the largest
    // decoded sample exactly.
    EXPECT_NEAR(reading->lufs, FfmpegLoudness(file), 0.2);
    EXPECT_EQ(reading->peak, LargestMagnitude(testing::FfmpegFloats(file)));
  }
}

// Only the range and the channels the effect would change are measured.
TEST_F(LoudnessMeasureTest, ReadsOnlyTheRangeAndTheChannelsAskedFor) {
  // Three seconds at 44100 Hz, 132300 frames.
  constexpr int64_t kHalf = 44100 * 3;
  std::vector<float> loudThenQuiet = Sine(440, 0.9, kHalf);
  const std::vector<float> quiet = Sine(440, 0.05, kHalf);
  loudThenQuiet.insert(loudThenQuiet.end(), quiet.begin(), quiet.end());
  auto both = MakeDocument(loudThenQuiet, 1);
  auto quietOnly = MakeDocument(quiet, 1);
  const auto whole = MeasureLoudness(*quietOnly->Store(), kAllChannels, {0, kHalf});
  // Measuring only the second half must match the quiet sine alone within 0.01, and its peak must
  // be exactly the quiet peak, so nothing of the loud half is counted.
  const auto tail = MeasureLoudness(*both->Store(), kAllChannels, {kHalf, 2 * kHalf});
  ASSERT_TRUE(whole && tail && whole->hasLoudness && tail->hasLoudness);
  EXPECT_NEAR(tail->lufs, whole->lufs, 0.01);
  EXPECT_EQ(tail->peak, LargestMagnitude(quiet));

  std::vector<float> stereo;
  for (int64_t i = 0; i < kHalf; ++i) {
    // The left channel is the quiet sine; the right is the loud first half at 0.9.
    stereo.push_back(quiet[static_cast<size_t>(i)]);
    stereo.push_back(loudThenQuiet[static_cast<size_t>(i)]);
  }
  auto twoChannels = MakeDocument(stereo, 2);
  // Mask 0x0001 selects the left channel only.
  const auto left = MeasureLoudness(*twoChannels->Store(), 0x0001, {0, kHalf});
  ASSERT_TRUE(left && left->hasLoudness);
  EXPECT_EQ(left->peak, LargestMagnitude(quiet));
  EXPECT_NEAR(left->lufs, whole->lufs, 0.01);  // the other channel counts as silence
}

TEST_F(LoudnessMeasureTest, SilenceAndStoppedMeasuresGiveNoLoudness) {
  auto faint = MakeDocument(Sine(440, 1e-6, 44100 * 2), 1);
  const auto reading = MeasureLoudness(*faint->Store(), kAllChannels, {0, faint->Length});
  ASSERT_TRUE(reading.has_value());
  // A faint tone gives a reading with a non-zero peak but no loudness, and then PeakAfterDb has no
  // value.
  EXPECT_FALSE(reading->hasLoudness);
  EXPECT_GT(reading->peak, 0.0f);
  EXPECT_FALSE(reading->PeakAfterDb(-23.0).has_value());

  std::stop_source stop;
  // A stop requested before the call makes MeasureLoudness return no reading at all.
  stop.request_stop();
  EXPECT_FALSE(MeasureLoudness(*faint->Store(), kAllChannels, {0, faint->Length}, stop.get_token()));
}

TEST(LoudnessReadingTest, PeakAfterAddsTheGainToTheTarget) {
  struct TCase {
    TLoudnessReading reading;
    double target;
    double peakAfter;
  };
  // Peak after = 20*log10(peak) + (target - lufs): from -20 to -14 is +6 dB; from -10 to -16 moves
  // a 0 dB peak to -6 dB.
  const TCase cases[] = {
      {{true, -20.0, 0.5f}, -14.0, 20 * std::log10(0.5) + 6.0},
      {{true, -10.0, 1.0f}, -16.0, -6.0},
      {{true, -23.0, 0.25f}, -23.0, 20 * std::log10(0.25)},
  };
  for (const TCase& c : cases) EXPECT_NEAR(*c.reading.PeakAfterDb(c.target), c.peakAfter, 1e-9);
  // A zero peak has no value in dB, so PeakAfterDb gives none.
  EXPECT_FALSE((TLoudnessReading{true, -20.0, 0.0f}.PeakAfterDb(-14.0)));
}

TEST_F(LoudnessMeasureTest, MeasuresOnItsOwnThread) {
  auto document = MakeDocument(Sine(1000, 0.4, 44100 * 4), 1);
  const auto direct = MeasureLoudness(*document->Store(), kAllChannels, {0, document->Length});
  // The promises carry the reading and the callback's thread out of the callback to the test.
  std::promise<std::optional<TLoudnessReading>> result;
  std::promise<std::thread::id> ranOn;
  {
    TLoudnessMeasure measure(*document->Store(), kAllChannels, {0, document->Length},
                             [&](const std::optional<TLoudnessReading>& reading) {
                               ranOn.set_value(std::this_thread::get_id());
                               result.set_value(reading);
                             });
    // Blocks until the callback has delivered the reading.
    const auto reading = result.get_future().get();
    ASSERT_TRUE(reading && direct);
    // The threaded reading must equal the direct measurement exactly.
    EXPECT_EQ(reading->lufs, direct->lufs);
    EXPECT_EQ(reading->peak, direct->peak);
    // The callback must have run on a thread other than the test's.
    EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace sonvale
