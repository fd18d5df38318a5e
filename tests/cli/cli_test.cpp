// sonvale-cli as a user runs it: real files in, real files out, exit codes and messages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audiofiles.h"

namespace sonvale {
namespace {

using testing::Ffmpeg;
using testing::FfmpegFloats;
using testing::RunQuietly;

struct TResult {
  int status;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  // Runs sonvale-cli with `args` (already quoted for the shell) in the C locale.
  static TResult Cli(const std::string& args) {
    const std::string errFile = dir_ + "stderr.txt";
    const std::string command =
        "LC_ALL=C TMPDIR='" + dir_ + "' " SONVALE_CLI " " + args + " 2>'" + errFile + "'";
    TResult result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return result;
  }

  static std::string dir_;
};
std::string CliTest::dir_;

TEST_F(CliTest, HelpAndVersion) {
  const TResult help = Cli("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("process IN"), std::string::npos);
  const TResult version = Cli("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("sonvale-cli ", 0), 0u);
}

TEST_F(CliTest, InfoPrintsTheFifteenPropertiesInOrder) {
  const std::string path = dir_ + "Tagged.Flac";
  ASSERT_TRUE(
      Ffmpeg(path, "aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):d=60:s=44100",
             "-c:a flac -sample_fmt s16 -metadata title=Dawn -metadata artist=Quill -metadata album=Hours "
             "-metadata track=7 -metadata date=2019 -metadata genre=Folk"));
  const TResult info = Cli("info '" + path + "'");
  ASSERT_EQ(info.status, 0) << info.err;
  const std::string size = std::to_string(std::filesystem::file_size(path));
  EXPECT_EQ(info.out,
            "Format: FLAC\n"
            "Sample Rate: 44100 Hz\n"
            "Channels: 2\n"
            "Bits per sample: 16\n"
            "Duration: 00:01:00.000\n"
            "Samples: 2646000\n"
            "Original File Size: " +
                size +
                " bytes\n"
                "Uncompressed Size: 21168000 bytes\n"
                "Peak Level: -6.02 dB\n"
                "Title: Dawn\n"
                "Artist: Quill\n"
                "Album: Hours\n"
                "Track: 7\n"
                "Year: 2019\n"
                "Genre: Folk\n");
}

TEST_F(CliTest, EveryFormatOpensAndRoundTripsToWav) {
  const char* stereo = "aevalsrc=0.7*sin(2*PI*440*t)|0.4*sin(2*PI*550*t):d=1:s=44100";
  const std::pair<const char*, const char*> cases[] = {
      {"f.wav", "-c:a pcm_f32le"},
      {"f.aiff", "-c:a pcm_s24be"},
      {"f.flac", "-c:a flac"},
      {"f.mp3", "-c:a libmp3lame"},
      {"f.ogg", "-c:a libvorbis"},
      {"f.opus", "-c:a libopus -ar 48000"},
      {"f.m4a", "-c:a aac"},
      {"alac.m4a", "-c:a alac"},
      {"f.wma", "-c:a wmav2"},
      {"f.ac3", "-c:a ac3"},
      {"f.wv", "-c:a wavpack"},
      {"f.tta", "-c:a tta"},
      {"f.spx", "-c:a libspeex -ar 16000 -ac 1"},
      {"six.wav", "-af 'pan=5.1|c0=c0|c1=c1|c2=c0|c3=c1|c4=c0|c5=c1'"},
  };
  for (const auto& [file, options] : cases) {
    SCOPED_TRACE(file);
    const std::string in = dir_ + file;
    ASSERT_TRUE(Ffmpeg(in, stereo, options));
    EXPECT_EQ(Cli("info '" + in + "'").status, 0);
    const std::string out = dir_ + "round-trip.wav";
    const TResult processed = Cli("process '" + in + "' -o '" + out + "' --codec 'IEEE float signed 32 bit'");
    ASSERT_EQ(processed.status, 0) << processed.err;
    const std::vector<float> original = FfmpegFloats(in);
    const std::vector<float> saved = FfmpegFloats(out);
    if (std::string(file) == "six.wav") {
      EXPECT_EQ(saved.size() * 3, original.size());
      continue;
    }
    ASSERT_EQ(saved.size(), original.size());
    for (size_t i = 0; i < saved.size(); ++i) ASSERT_EQ(saved[i], original[i]) << i;
  }
  ASSERT_TRUE(Ffmpeg(dir_ + "for-mpc.wav", stereo, "-c:a pcm_s16le"));
  ASSERT_TRUE(RunQuietly("mpcenc --overwrite '" + dir_ + "for-mpc.wav' '" + dir_ + "f.mpc'"));
  EXPECT_EQ(Cli("process '" + dir_ + "f.mpc' -o '" + dir_ + "mpc.wav'").status, 0);
}

TEST_F(CliTest, ProcessWritesSixteenBitByDefaultOrTheNamedCodec) {
  const std::string in = dir_ + "src.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=f=1000:d=0.5:sample_rate=22050", "-c:a pcm_f32le"));
  ASSERT_EQ(Cli("process '" + in + "' -o '" + dir_ + "default.wav'").status, 0);
  ASSERT_EQ(Cli("process '" + in + "' -o '" + dir_ + "alaw.aiff' --codec A-law").status, 0);
  auto codecOf = [](const std::string& path) {
    FILE* pipe =
        popen(("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + path + "'").c_str(), "r");
    char name[64] = {};
    fgets(name, sizeof name, pipe);
    pclose(pipe);
    return std::string(name);
  };
  EXPECT_EQ(codecOf(dir_ + "default.wav"), "pcm_s16le\n");
  EXPECT_EQ(codecOf(dir_ + "alaw.aiff"), "pcm_alaw\n");
}

TEST_F(CliTest, MistakesAndFailuresHaveTheirExitCodes) {
  const std::string in = dir_ + "ok.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=0.2", "-c:a pcm_s16le"));
  std::ofstream(dir_ + "junk.mp3") << std::string(3000, 'j');
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"", 2, "Usage"},
      {"frobnicate", 2, "unknown command 'frobnicate'"},
      {"info", 2, "info takes one file name"},
      {"process '" + in + "'", 2, "process needs an input file and -o OUT"},
      {"process '" + in + "' -o x.mp4", 2,
       "no writer for 'x.mp4'; the formats are .wav, .mp3, .opus, .flac, .aiff, .ogg, .wma, .m4a"},
      {"process '" + in + "' --louder -o x.wav", 2, "unknown operation or option '--louder'"},
      {"process '" + in + "' -o '" + dir_ + "c.wav' --codec 'GSM 6.10, 13kbps'", 2,
       "--codec \"GSM 6.10, 13kbps\" is not offered for this format; it offers \"PCM unsigned 8 bit\", \"PCM "
       "signed 16 bit\""},
      {"info '" + dir_ + "junk.mp3'", 1,
       "File Loading Error!: The file's format is not recognised/supported."},
      {"process '" + dir_ + "missing.wav' -o '" + dir_ + "m.wav'", 1, "can not open the file"},
  };
  for (const Case& c : cases) {
    const TResult result = Cli(c.args);
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "c.wav"));
}

// The "Samples" and "Sample Rate" rows of `info` for a file.
std::pair<std::string, std::string> LengthAndRate(const TResult& info) {
  auto row = [&](const std::string& name) {
    const size_t at = info.out.find(name + ": ");
    if (at == std::string::npos) return std::string();
    const size_t from = at + name.size() + 2;
    return info.out.substr(from, info.out.find('\n', from) - from);
  };
  return {row("Samples"), row("Sample Rate")};
}

TEST_F(CliTest, OperationsEditLikeTheEditorsCommands) {
  const std::string in = dir_ + "ten.wav";
  ASSERT_TRUE(Ffmpeg(in, "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*550*t):d=10:s=44100", "-c:a pcm_s16le"));
  struct Case {
    std::string operations;
    std::string samples;
    std::string rate;
  };
  const Case cases[] = {
      {"--select 0 44099 --delete", "396900", "44100 Hz"},
      {"--select 00:00:01.000 88199 --trim", "44100", "44100 Hz"},
      {"--select-all --copy --paste end", "882000", "44100 Hz"},
      {"--select 0 999 --cut --cursor 5000 --paste insert --paste begin", "442000", "44100 Hz"},
      // replace keeps the frame at the selection's end: 99 frames give way to 1000
      {"--select 0 999 --copy --select 100 199 --paste replace", "441901", "44100 Hz"},
      {"--select 0 999 --copy --cursor 440500 --paste overwrite --paste mix", "441500", "44100 Hz"},
      {"--cursor 00:00:05.000 --insert-silence 00:00:00.500", "463050", "44100 Hz"},
      {"--insert-silence 1000 --channels 0 --mute --channels all --swap", "442000", "44100 Hz"},
      {"--select 0 44099 --delete --undo --redo --undo", "441000", "44100 Hz"},
      {"--convert 48000 1", "480000", "48000 Hz"},
      // a second of silence and the sine's first sample (0) are silent; 0.1 s of them stays
      {"--insert-silence 00:00:01.000 --trim-silence -40 0.1 leading", "445409", "44100 Hz"},
  };
  for (const Case& c : cases) {
    const std::string out = dir_ + "edited.wav";
    const TResult processed = Cli("process '" + in + "' " + c.operations + " -o '" + out + "'");
    ASSERT_EQ(processed.status, 0) << c.operations << "\n" << processed.err;
    const auto [samples, rate] = LengthAndRate(Cli("info '" + out + "'"));
    EXPECT_EQ(samples, c.samples) << c.operations;
    EXPECT_EQ(rate, c.rate) << c.operations;
  }
  const TResult timed = Cli("process '" + in + "' --select-all --mute --timings -o '" + dir_ + "t.wav'");
  EXPECT_NE(timed.err.find("timing: load "), std::string::npos);
  EXPECT_NE(timed.err.find("timing: --mute "), std::string::npos);
  EXPECT_NE(timed.err.find("timing: save "), std::string::npos);
}

TEST_F(CliTest, OperationMistakesAreReported) {
  const std::string in = dir_ + "short.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=0.5:sample_rate=8000", "-c:a pcm_s16le"));
  const std::string out = " -o '" + dir_ + "never.wav'";
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"--delete", 2, "--delete needs a selection"},
      {"--convert 47000 2", 2, "--convert: the rates are"},
      {"--convert 48000 5", 2, "the channels are 1 (mono) or 2 (stereo)"},
      {"--channels 2", 2, "--channels takes 0, 1, 0,1 or all"},
      {"--select 10 abc", 2, "'abc' is neither a frame count nor a time"},
      {"--paste sideways", 2, "--paste takes insert"},
      {"--trim-silence -100 0.1 both", 2, "the threshold is in dB, from -90 to 0"},
      {"--paste insert", 1, "the clipboard is empty"},
      {"--undo", 1, "there is nothing to undo"},
      {"--swap", 1, "Please select at least two channels to process."},
      {"--insert-silence 0", 1, "The duration of silence must be greater than 0 samples."},
  };
  for (const Case& c : cases) {
    const TResult result = Cli("process '" + in + "' " + c.args + out);
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "never.wav"));
}

TEST_F(CliTest, SplitWritesOneFilePerPart) {
  const std::string in = dir_ + "split-me.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=1.25:sample_rate=8000", "-c:a pcm_s16le"));  // 10000 frames
  struct Case {
    std::string option;
    std::vector<std::string> lengths;
  };
  const Case cases[] = {
      {"--samples 4000", {"4000", "4000", "2000"}},
      {"--parts 3", {"3333", "3333", "3334"}},
      {"--time 00:00:00.500", {"4000", "4000", "2000"}},
  };
  for (const Case& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("part-", 0) == 0) std::filesystem::remove(entry.path());
    }
    const TResult result = Cli("split '" + in + "' " + c.option + " -o '" + dir_ + "part-%02d.wav'");
    ASSERT_EQ(result.status, 0) << c.option << "\n" << result.err;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "part-%02zu.wav", i + 1);
      EXPECT_EQ(LengthAndRate(Cli("info '" + dir_ + name + "'")).first, c.lengths[i])
          << c.option << " " << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "part-04.wav")) << c.option;
  }
  EXPECT_EQ(Cli("split '" + in + "' --parts 2 -o '" + dir_ + "nonumber.wav'").status, 2);
  EXPECT_EQ(Cli("split '" + in + "' --samples 0 -o '" + dir_ + "p%d.wav'").status, 1);
}

TEST_F(CliTest, EveryEffectRunsWithItsDialogValues) {
  const std::string in = dir_ + "fx-in.wav";
  ASSERT_TRUE(Ffmpeg(in, "aevalsrc=0.4*sin(2*PI*440*t)|0.2*sin(2*PI*880*t):d=3:s=44100", "-c:a pcm_s16le"));
  const std::string eq = "3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3";
  const std::string effects[] = {
      "--normalize 95 --dc --independent",
      "--volume 150",
      "--loudness -20",
      "--fade-in 3",
      "--fade-out 'Double-exponential sigmoid'",
      "--invert",
      "--reverse",
      "--filter highpass 200 0.7 0",
      "--eq " + eq,
      "--smooth 8",
      "--gate 50 100 -45 0",
      "--limiter 25 -1 -6",
      "--compressor -20 0 3 150 3 0",
      "--declick 3 20 100",
      "--select 1000 50000 --volume 50 --undo --redo",
  };
  for (const std::string& effect : effects) {
    const TResult result = Cli("process '" + in + "' " + effect + " -o '" + dir_ + "fx-out.wav'");
    EXPECT_EQ(result.status, 0) << effect << "\n" << result.err;
    EXPECT_EQ(result.err, "") << effect;
    EXPECT_EQ(LengthAndRate(Cli("info '" + dir_ + "fx-out.wav'")).first, "132300") << effect;
  }
  const std::pair<std::string, std::string> mistakes[] = {
      {"--volume 300", "--volume: the volume (%) is from 1 to 200, not '300'"},
      {"--filter notch 100 1 0", "--filter: the type is lowpass"},
      {"--filter peak 30000 1 0", "--filter: the frequency is from 20 to 22049 Hz at this sample rate"},
      {"--eq 1,2,3", "--eq takes 31 gains"},
      {"--fade-in Wobbly", "--fade-in: the curve is 0 to 15 or one of"},
      {"--compressor -20 0 3 150 30 0", "--compressor: the ratio is from 1 to 16"},
  };
  for (const auto& [effect, message] : mistakes) {
    const TResult result = Cli("process '" + in + "' " + effect + " -o '" + dir_ + "never.wav'");
    EXPECT_EQ(result.status, 2) << effect;
    EXPECT_NE(result.err.find(message), std::string::npos) << effect << "\n" << result.err;
  }
}

TEST_F(CliTest, SpectrumPrintsOneLinePerBin) {
  const std::string in = dir_ + "tone.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=f=1000:d=1:sample_rate=8000", "-c:a pcm_f32le"));
  const TResult result = Cli("spectrum '" + in + "' --fft 256 --window Hanning");
  ASSERT_EQ(result.status, 0) << result.err;
  std::istringstream lines(result.out);
  double frequency, level, loudestAt = -1, loudest = -1000;
  int count = 0;
  while (lines >> frequency >> level) {
    ++count;
    if (level > loudest) loudest = level, loudestAt = frequency;
  }
  EXPECT_EQ(count, 128);
  EXPECT_EQ(loudestAt, 1000.0);
  EXPECT_NEAR(loudest, 20 * std::log10(0.125), 0.5);  // ffmpeg's sine source is at 1/8 of full scale
  EXPECT_EQ(Cli("spectrum '" + in + "' --fft 100").status, 2);
  EXPECT_EQ(Cli("spectrum '" + in + "' --window Triangle").status, 2);
}

TEST_F(CliTest, SavesInAllEightFormatsWithTheirOptions) {
  const std::string in = dir_ + "eight.wav";
  ASSERT_TRUE(Ffmpeg(in, "aevalsrc=0.4*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):d=2:s=48000", "-c:a pcm_s16le"));
  struct Case {
    std::string file;
    std::string options;
    std::string codec;
  };
  const Case cases[] = {
      {"o.wav", "--codec 'PCM signed 24 bit'", "pcm_s24le"},
      {"o.aiff", "", "pcm_s16be"},
      {"o.mp3", "--mode abr --bitrate 192 --crc", "mp3"},
      {"o.flac", "--bits 24 --level 8 --non-subset", "flac"},
      {"o.ogg", "--quality 9", "vorbis"},
      {"o.opus", "--mode vbr --bitrate 96", "opus"},
      {"o.wma", "--wma-codec wmav1 --bitrate 128", "wmav1"},
      {"o.m4a", "--bitrate 192", "aac"},
  };
  for (const Case& c : cases) {
    const TResult result = Cli("process '" + in + "' -o '" + dir_ + c.file + "' " + c.options);
    ASSERT_EQ(result.status, 0) << c.file << "\n" << result.err;
    FILE* pipe = popen(
        ("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + dir_ + c.file + "'").c_str(),
        "r");
    char name[64] = {};
    fgets(name, sizeof name, pipe);
    pclose(pipe);
    EXPECT_EQ(std::string(name), c.codec + "\n") << c.file;
  }
  const std::pair<std::string, std::string> mistakes[] = {
      {"o.flac' --quality '5",
       "--quality does not apply to FLAC files; they take --bits, --level, --non-subset"},
      {"o.mp3' --bitrate '100", "--bitrate 100 is not offered for MP3 at 48000 Hz; it offers 320, 256"},
      {"o.ogg' --quality '11", "--quality 11 is not offered for Ogg Vorbis files; it offers 0, 1, 2"},
      {"o.m4a' --bitrate '100", "it offers 320, 256, 192, 160, 128, 112, 96, 80, 64, 56, 48, 44, 32, 16, 12"},
  };
  for (const auto& [arguments, message] : mistakes) {
    const TResult result = Cli("process '" + in + "' -o '" + dir_ + arguments + "'");
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_NE(result.err.find(message), std::string::npos) << arguments << "\n" << result.err;
  }
}

}  // namespace
}  // namespace sonvale
