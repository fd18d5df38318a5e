// The player on a real sound server: what reaches the device, when playback stops, loops, pauses and levels.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <thread>

#include "audio/player.h"
#include "docfixture.h"
#include "soundserver.h"

namespace sonvale {
namespace {

using testing::DocumentTest;

testing::TSoundServer* server = nullptr;

class PlayerTest : public DocumentTest {
 protected:
  static constexpr double kHangGuard = 60.0;

  void SetUp() override {
    DocumentTest::SetUp();
    TSoundDevices devices;
    devices.Enumerate();
    for (size_t i = 0; i < devices.Items().size(); ++i) {
      if (devices.Items()[i].description.find("sonvaletap") != std::string::npos)
        tap_ = devices.Items()[i].id;
    }
    ASSERT_GE(tap_, 0) << "the test device is missing";
    std::filesystem::remove(server->TapFile());
  }

  // The default device plays straight into the server, in real time; the tap records what it plays but adds
  // its own buffering, so it serves the content check only.
  std::unique_ptr<TPlayer> MakePlayer(bool recorded = false) {
    auto player = std::make_unique<TPlayer>(recorded ? tap_ : -1, host_);
    player->SetVolume(0);
    player->OnStatus = [this](bool playing) { statuses_.push_back(playing); };
    player->OnPosition = [this](int64_t frames) { positions_.push_back(frames); };
    return player;
  }

  static TWaveFormatEx Format(const Twavefile& d) {
    TWaveFormatEx format;
    FloatWaveFormat(static_cast<uint32_t>(d.SampleRate), d.Channels, 32, format);
    return format;
  }

  // Runs the user-interface thread until `done` holds; false when it did not within `seconds`, which only
  // guards against a hang: a busy machine may deliver the player's events late, never in another order.
  bool RunUntil(const std::function<bool()>& done, double seconds = kHangGuard) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      host_.ProcessOne(10);
    }
    return true;
  }

  std::vector<float> Played() const {
    std::ifstream in(server->TapFile(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
  }

  static std::vector<float> Sine(double frequency, double amplitude, int frames, int channels, int rate) {
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) {
        s[f * channels + c] =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * (f + 7 * c) / rate));
      }
    }
    return s;
  }

  // A rising ramp: every sample differs from every other and none is zero, so that what the device received
  // shows each sample's place, and inserted silence stands apart from the sound.
  static std::vector<float> Ramp(int frames, int channels) {
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.001f + static_cast<float>(i) * 3e-6f;
    return s;
  }

  // What the device received, split into its sounding frames, in order, and the number of silent stretches
  // between them (silence before the first and after the last sounding frame does not count).
  struct TReceived {
    std::vector<float> sound;
    int gaps = 0;
  };
  static TReceived Split(const std::vector<float>& played, int channels) {
    TReceived received;
    bool silent = false;
    for (size_t at = 0; at + channels <= played.size(); at += channels) {
      bool quiet = true;
      for (int c = 0; c < channels; ++c) quiet = quiet && played[at + c] == 0.0f;
      if (quiet) {
        silent = !received.sound.empty();
        continue;
      }
      if (silent) ++received.gaps;
      silent = false;
      received.sound.insert(received.sound.end(), played.begin() + at, played.begin() + at + channels);
    }
    return received;
  }

  int tap_ = -1;
  std::vector<bool> statuses_;
  std::vector<int64_t> positions_;
};

TEST_F(PlayerTest, TheDeviceReceivesExactlyTheRangeWithTheChannelMask) {
  const std::vector<float> samples = Sine(440, 0.5, 48000, 2, 48000);
  auto document = MakeDocument(samples, 2, 48000);
  document->FChannelMask = 0x0002;
  auto player = MakePlayer(/*recorded=*/true);
  player->Prepare(*document, Format(*document), 12000, 24000, false);
  player->Play();
  ASSERT_TRUE(RunUntil([&] { return !player->PlayingNow(); }));
  player.reset();
  const std::vector<float> played = Played();
  ASSERT_GE(played.size(), 2u * 24000);
  for (size_t f = 0; f < 24000; ++f) {
    ASSERT_EQ(played[2 * f], 0.0f) << f;
    ASSERT_EQ(played[2 * f + 1], samples[2 * (12000 + f) + 1]) << f;
  }
  for (size_t i = 2 * 24000; i < played.size(); ++i) ASSERT_EQ(played[i], 0.0f);  // then silence
  EXPECT_EQ(statuses_.front(), true);
  EXPECT_EQ(statuses_.back(), false);
  EXPECT_EQ(positions_.back(), 0);  // the view's cursor goes back to where playback started
  EXPECT_TRUE(document->PlaybackFinished);
}

// Refills that come late, because the user-interface thread does not run for a second: the device gets
// silence while it waits, then the sound goes on where it stopped. Every sample arrives exactly once and in
// order, each underrun is one silent stretch inside the sound, and the position never counts the wait.
TEST_F(PlayerTest, LateRefillsDelayTheSoundAndNeverRepeatIt) {
  struct Case {
    const char* name;
    bool loop;
    double holdSeconds;   // how long the user-interface thread stops, half a second into playback
    bool pauseAfterHold;  // paused before the late refills run, so that they come while paused
  };
  const Case cases[] = {{"on time", false, 0.0, false},
                        {"late", false, 1.0, false},
                        {"late while looping", true, 1.0, false},
                        {"late, then paused", false, 1.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(server->TapFile());
    positions_.clear();
    const int count = c.loop ? 33600 : 120000;  // 0.7 s looped, or 2.5 s once
    const std::vector<float> samples = Ramp(count + 4800, 2);
    auto document = MakeDocument(samples, 2, 48000);
    auto player = MakePlayer(/*recorded=*/true);
    player->Prepare(*document, Format(*document), 4800, count, c.loop);
    const int64_t ringFrames = player->RingSize() / 8;
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !positions_.empty() && positions_.back() >= 24000; }));
    const size_t before = positions_.size();
    const int64_t heldAt = positions_.back();
    if (c.holdSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(c.holdSeconds));
    if (c.pauseAfterHold) {
      player->PauseToggle();
      RunUntil([] { return false; }, 0.3);
      player->PauseToggle();
    }
    ASSERT_TRUE(RunUntil([&] { return positions_.size() > before; }));
    if (!c.loop) {
      // The cursor waited where the written sound ended: at most a ring further than before the wait,
      // however long the wait.
      EXPECT_LE(positions_[before] - heldAt, ringFrames);
      ASSERT_TRUE(RunUntil([&] { return !player->PlayingNow(); }));
    } else {
      // Two laps reported after the wait: the device went on past it, whenever the reports come.
      const size_t after = positions_.size();
      ASSERT_TRUE(RunUntil([&] {
        int laps = 0;
        for (size_t i = after; i < positions_.size(); ++i) laps += positions_[i] < positions_[i - 1] ? 1 : 0;
        return laps >= 2;
      }));
    }
    const int64_t underruns = player->Underruns();
    // An underflow of the sound system itself (its thread was not scheduled in time on a busy machine) drops
    // what it was handed for that period; the ring cannot see it, so only then may sound be missing.
    const int64_t deviceUnderflows = player->Buffer()->Underflows();
    player.reset();

    const TReceived received = Split(Played(), 2);
    // A wait longer than the 800 ms of sound in hand always runs the device dry; without one, a machine
    // stalled that long may too, so only the gaps' count is checked then.
    if (c.holdSeconds > 0) {
      EXPECT_GE(underruns, 1);
    }
    const size_t range = 2u * count;
    if (deviceUnderflows == 0) {
      EXPECT_EQ(received.gaps, underruns);
      if (!c.loop) {
        ASSERT_EQ(received.sound.size(), range);
      } else {
        ASSERT_GE(received.sound.size(), 2 * range);  // the wait fell inside the laps, not after them
      }
      for (size_t i = 0; i < received.sound.size(); ++i) {
        ASSERT_EQ(received.sound[i], samples[2 * 4800 + i % range]) << i;
      }
    } else {
      // Dropped periods aside, still never a sample twice nor out of order: each received frame lies
      // further on in the range (laps unrolled) than the one before it.
      ASSERT_FALSE(received.sound.empty());
      const size_t limit = c.loop ? 64 * range : range;  // a single pass, or (at most) that many laps
      size_t place = 0;
      for (size_t i = 0; i < received.sound.size(); i += 2) {
        while (place < limit && received.sound[i] != samples[2 * 4800 + place % range]) place += 2;
        ASSERT_LT(place, limit) << "frame " << i / 2 << " is not the range's next sound";
        ASSERT_EQ(received.sound[i + 1], samples[2 * 4800 + place % range + 1]) << i;
        place += 2;
      }
    }
    if (!c.loop) {
      // Forward only, inside the range, until the end puts the cursor back to the start.
      size_t i = 1;
      for (; i < positions_.size() && positions_[i] != 0; ++i)
        EXPECT_GE(positions_[i], positions_[i - 1]) << i;
      EXPECT_GT(i, before);
      for (int64_t p : positions_) EXPECT_LE(p, count);
    }
  }
}

// Play after the range's end, without a new Prepare, plays the range again from its start: what the ring
// still held from the first time has been heard and must not come back.
TEST_F(PlayerTest, PlayingAgainStartsOverFromTheRangeStart) {
  const std::vector<float> samples = Ramp(48000, 2);
  auto document = MakeDocument(samples, 2, 48000);
  auto player = MakePlayer(/*recorded=*/true);
  player->Prepare(*document, Format(*document), 2400, 14400, false);
  for (int round = 0; round < 2; ++round) {
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->PlayingNow(); })) << round;
  }
  // Late refills on a busy machine would only add silence, which the comparison leaves out.
  player.reset();
  const TReceived received = Split(Played(), 2);
  const std::vector<float> range(samples.begin() + 2 * 2400, samples.begin() + 2 * (2400 + 14400));
  std::vector<float> twice = range;
  twice.insert(twice.end(), range.begin(), range.end());
  EXPECT_TRUE(received.sound == twice) << received.sound.size() << " samples";
}

TEST_F(PlayerTest, ShortAndEmptyRangesPlayOnceAndStop) {
  auto document = MakeDocument(Sine(440, 0.5, 48000, 1, 48000), 1, 48000);
  for (int64_t count : {1000, 0}) {
    SCOPED_TRACE(count);
    positions_.clear();
    auto player = MakePlayer();
    player->Prepare(*document, Format(*document), 0, count, false);
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->PlayingNow(); }));
    // It stops at the first block notifications after the range, not after a lap of the ring's 16 blocks,
    // however late the notifications are handled: each handled one reports a position.
    EXPECT_LE(positions_.size(), 4u);
    if (count == 0) {
      for (int64_t p : positions_) EXPECT_EQ(p, 0);
    }
    EXPECT_EQ(positions_.back(), 0);
  }
}

TEST_F(PlayerTest, LoopingWrapsThePositionAndStopResetsIt) {
  auto document = MakeDocument(Sine(440, 0.5, 48000, 2, 48000), 2, 48000);
  auto player = MakePlayer();
  player->Prepare(*document, Format(*document), 0, 9600, true);  // 200 ms, looped
  player->Play();
  int64_t highest = 0;
  bool wrapped = false;
  size_t seen = 0;
  ASSERT_TRUE(RunUntil([&] {
    for (; seen < positions_.size(); ++seen) {
      if (positions_[seen] < highest) wrapped = true;
      highest = std::max(highest, positions_[seen]);
    }
    return wrapped || !player->PlayingNow();
  }));
  EXPECT_TRUE(wrapped);
  EXPECT_TRUE(player->PlayingNow());  // a loop does not end by itself
  EXPECT_LE(highest, 9600);
  player->Stop();
  EXPECT_FALSE(player->PlayingNow());
  EXPECT_EQ(statuses_.back(), false);
  EXPECT_EQ(positions_.back(), 0);
}

TEST_F(PlayerTest, PauseHoldsThePositionAndResumeContinues) {
  auto document = MakeDocument(Sine(440, 0.5, 96000, 2, 48000), 2, 48000);
  auto player = MakePlayer();
  player->Prepare(*document, Format(*document), 0, 96000, false);
  player->Play();
  ASSERT_TRUE(RunUntil([&] { return !positions_.empty() && positions_.back() > 9600; }));
  player->PauseToggle();
  EXPECT_TRUE(player->Paused());
  const int64_t at = positions_.back();
  // Whatever comes in while paused, however late it is handled, moves nothing.
  RunUntil([] { return false; }, 0.3);
  EXPECT_EQ(positions_.back(), at);
  const size_t reported = positions_.size();
  player->PauseToggle();
  ASSERT_TRUE(RunUntil([&] { return positions_.back() > at; }));
  // It went on from there, not from the start: no report after the pause goes back.
  for (size_t i = reported; i < positions_.size(); ++i) EXPECT_GE(positions_[i], at) << i;
  player->Stop();
}

TEST_F(PlayerTest, LevelsFollowTheBlockJustPlayed) {
  // The documents outlive the player, as a document window's document outlives its view's player.
  auto loud = MakeDocument(Sine(1000, 1.0, 48000, 2, 48000), 2, 48000);
  auto silent = MakeDocument(std::vector<float>(2 * 48000, 0.0f), 2, 48000);
  auto player = MakePlayer();
  player->Prepare(*loud, Format(*loud), 0, 48000, false);
  player->Play();
  ASSERT_TRUE(RunUntil([&] { return positions_.size() >= 4; }));
  int values[2];
  player->GetLevels(values);
  // a full-scale sine: RMS -3 dB, so 128 less a little
  EXPECT_GE(values[0], 122);
  EXPECT_LE(values[0], 125);
  EXPECT_EQ(values[0], values[1]);
  player->Stop();

  positions_.clear();
  player->Prepare(*silent, Format(*silent), 0, 48000, false);
  player->Play();
  ASSERT_TRUE(RunUntil([&] { return positions_.size() >= 4; }));
  player->GetLevels(values);
  EXPECT_EQ(values[0], 1);  // the floor: -90 dB
  player->Stop();
}

// The levels are block RMS: a sine peaking at 1.2 stays under full scale there, and only the samples'
// own peaks tell the meter that channel 0 clips and channel 1, peaking at 0.9, does not.
TEST_F(PlayerTest, SamplesPastFullScaleAreReportedOncePerChannel) {
  std::vector<float> samples(2 * 48000);
  for (size_t f = 0; f < samples.size() / 2; ++f) {
    const double wave = std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(f) / 48000);
    samples[2 * f] = static_cast<float>(1.2 * wave);
    samples[2 * f + 1] = static_cast<float>(0.9 * wave);
  }
  auto document = MakeDocument(samples, 2, 48000);
  auto player = MakePlayer();
  player->Prepare(*document, Format(*document), 0, 48000, false);
  player->Play();
  ASSERT_TRUE(RunUntil([&] { return positions_.size() >= 4; }));
  int values[2];
  player->GetLevels(values);
  EXPECT_LE(values[0], 128);  // the RMS of this clipping sine reads below full scale
  EXPECT_TRUE(player->TakeClipped(0));
  EXPECT_FALSE(player->TakeClipped(0));  // taken
  EXPECT_FALSE(player->TakeClipped(1));
  EXPECT_FALSE(player->TakeClipped(2));
  player->Stop();
}

TEST_F(PlayerTest, BlockAndRingSizes) {
  struct Case {
    int rate;
    uint16_t channels;
    uint32_t block;
  };
  const Case cases[] = {{44100, 2, 17640}, {22050, 1, 4412}};
  std::vector<std::unique_ptr<Twavefile>> documents;  // outlive the player
  for (const Case& c : cases) {
    documents.push_back(MakeDocument(std::vector<float>(c.channels * 100, 0.0f), c.channels, c.rate));
  }
  auto player = MakePlayer();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Twavefile& document = *documents[i];
    player->Prepare(document, Format(document), 0, 100, false);
    EXPECT_EQ(player->BlockSize(), c.block);
    EXPECT_EQ(player->RingSize(), 16 * c.block);
    player->Stop();
  }
  EXPECT_EQ(VolumeFromBar(10000), 0);
  EXPECT_EQ(VolumeFromBar(1), -10000);
}

TEST_F(PlayerTest, MissingDevicesAndTooManyNotificationsAreClearErrors) {
  EXPECT_THROW(TPlayer(9999, host_), ESoundError);
  TSoundDevice device(tap_);
  TWaveFormatExtensible format;
  Twavefile::MakeFloatWaveFormat(48000, 2, 32, format);
  TSoundBuffer buffer(device, format, 48000 * 8, host_);
  try {
    buffer.SetNotifications(std::vector<uint32_t>(64, 100), [](int) {});
    FAIL() << "64 notifications were accepted";
  } catch (const ESoundError& e) {
    EXPECT_STREQ(e.what(), "Notification positions exceed maximum of 64");
  }
}

TEST_F(PlayerTest, TheCommandLinePlaysAndListsDevices) {
  const std::string file = folder_ + "/tone.wav";
  const std::vector<float> samples = Ramp(24000, 2);
  auto document = MakeDocument(samples, 2, 48000);
  host_.pcmCodec = "IEEE float signed 32 bit";
  ASSERT_TRUE(document->SaveAs(file));
  auto run = [](const std::string& arguments, std::string& out) {
    FILE* pipe = popen((std::string(SONVALE_CLI) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string devices;
  ASSERT_EQ(run("devices", devices), 0);
  EXPECT_EQ(devices.rfind("0: Default output device\n", 0), 0u) << devices;
  ASSERT_NE(devices.find("sonvaletap"), std::string::npos) << devices;
  const size_t tapLine = devices.rfind('\n', devices.find("sonvaletap")) + 1;  // "N: ..."
  const std::string tap = devices.substr(tapLine, devices.find(':', tapLine) - tapLine);
  std::string played;
  EXPECT_EQ(run("play '" + file + "' --volume 5000", played), 0) << played;
  // It returns once the device has played the whole file, at full volume unchanged.
  EXPECT_EQ(run("play '" + file + "' --device " + tap + " --volume 10000", played), 0) << played;
  EXPECT_TRUE(Split(Played(), 2).sound == samples);
  std::string wrong;
  EXPECT_EQ(run("play '" + file + "' --device 99", wrong), 2);
  EXPECT_NE(wrong.find("--device: the devices are 0 to"), std::string::npos) << wrong;
}

}  // namespace
}  // namespace sonvale

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  try {
    sonvale::testing::TSoundServer sound;
    sonvale::server = &sound;
    return RUN_ALL_TESTS();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
