// sonvale-cli as a user runs it: real files in, real files out, exit codes and messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "audiofiles.h"
#include "clifixture.h"

namespace sonvale {
namespace {

using testing::Ffmpeg;
using testing::FfmpegFloats;
using testing::RunQuietly;

// Both runs must exit 0, and the version line must start with the program name; comparing
// rfind(prefix, 0) with 0 is how these tests check that a string begins with a prefix.
TEST_F(CliTest, HelpAndVersion) {
  const TResult help = Cli("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("process IN"), std::string::npos);
  const TResult version = Cli("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("sonvale-cli ", 0), 0u);
}

// The input is 60 s at 44100 Hz, so Samples is 60 × 44100 = 2646000 and Uncompressed Size is
// 2646000 frames × 2 channels × 4 bytes = 21168000. The left channel's amplitude of 0.5 gives a
// peak of 20·log10(0.5) ≈ -6.02 dB. The file's mixed-case extension must still give Format: FLAC.
TEST_F(CliTest, InfoPrintsTheFifteenPropertiesInOrderThenTheTags) {
  const std::string path = dir_ + "Tagged.Flac";
  ASSERT_TRUE(
      Ffmpeg(path, "aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):d=60:s=44100",
             "-c:a flac -sample_fmt s16 -fflags +bitexact -metadata title=Dawn -metadata artist=Quill "
             "-metadata album=Hours -metadata track=7 -metadata date=2019 -metadata genre=Folk"));
  const TResult info = Cli("info '" + path + "'");
  ASSERT_EQ(info.status, 0) << info.err;
  // The encoded size depends on the encoder, so the expected Original File Size is read from the
  // file on disk.
  const std::string size = std::to_string(std::filesystem::file_size(path));
  // The whole output is compared at once, so both the order and the wording matter. First come the
  // fifteen fixed rows. Then every tag follows as "Tag KEY: value", with the keys in the order
  // listed.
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
                "Genre: Folk\n"
                "Tag ALBUM: Hours\n"
                "Tag ARTIST: Quill\n"
                "Tag DATE: 2019\n"
                "Tag GENRE: Folk\n"
                "Tag TITLE: Dawn\n"
                "Tag TRACKNUMBER: 7\n");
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
  // Each case makes a one-second stereo file in one format, checks that info opens it, and saves
  // it as 32-bit float WAV. It then compares both files as ffmpeg decodes them, sample for sample.
  // A lossy input must therefore come back exactly as ffmpeg itself decodes it.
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
    // The six-channel file is expected to be saved with two channels, a third of the samples. Its
    // content is not compared.
    if (std::string(file) == "six.wav") {
      EXPECT_EQ(saved.size() * 3, original.size());
      continue;
    }
    ASSERT_EQ(saved.size(), original.size());
    for (size_t i = 0; i < saved.size(); ++i) ASSERT_EQ(saved[i], original[i]) << i;
  }
  // The Musepack input is made by mpcenc from a 16-bit WAV rather than by ffmpeg. It is only
  // checked to load and save with status 0.
  ASSERT_TRUE(Ffmpeg(dir_ + "for-mpc.wav", stereo, "-c:a pcm_s16le"));
  ASSERT_TRUE(RunQuietly("mpcenc --overwrite '" + dir_ + "for-mpc.wav' '" + dir_ + "f.mpc'"));
  EXPECT_EQ(Cli("process '" + dir_ + "f.mpc' -o '" + dir_ + "mpc.wav'").status, 0);
}

TEST_F(CliTest, ProcessWritesSixteenBitByDefaultOrTheNamedCodec) {
  const std::string in = dir_ + "src.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=f=1000:d=0.5:sample_rate=22050", "-c:a pcm_f32le"));
  ASSERT_EQ(Cli("process '" + in + "' -o '" + dir_ + "default.wav'").status, 0);
  ASSERT_EQ(Cli("process '" + in + "' -o '" + dir_ + "alaw.aiff' --codec A-law").status, 0);
  // Reads the first line of ffprobe's codec name with its newline kept, hence the "\n" in the
  // expected values. A WAV saved without --codec must come out as 16-bit PCM.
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

// The codec table has a row per channel count for some codecs; a refusal names each codec once, and only
// those the document's rate and channels can take.
TEST_F(CliTest, AnUnknownCodecIsRefusedWithTheCodecsOfferedForTheDocument) {
  // These are the seven PCM-family names that every case offers, each quoted and followed by a
  // comma and a space. A case appends only its extra codecs.
  const std::string pcm =
      R"("PCM unsigned 8 bit", "PCM signed 16 bit", "PCM signed 24 bit", "PCM signed 32 bit", )"
      R"("IEEE float signed 32 bit", "μ-law", "A-law", )";
  struct Case {
    std::string file;
    std::string source;
    std::string options;
    std::string offered;
  };
  const Case cases[] = {
      {"stereo.wav", "sine=d=0.2:sample_rate=44100", "-ac 2", pcm + R"("Microsoft ADPCM, 355kbps")"},
      {"mono.flac", "sine=d=0.2:sample_rate=8000", "-ac 1",
       pcm + R"("IMA ADPCM, 32kbps", "GSM 6.10, 13kbps", "Microsoft ADPCM, 33kbps")"},
      {"stereo.ogg", "sine=d=0.2:sample_rate=22050", "-ac 2 -c:a libvorbis",
       pcm + R"("Microsoft ADPCM, 178kbps")"},
  };
  // Each source is saved to a WAV and to an AIFF name with the unknown codec Opus. The test
  // expects status 2, the same offered list for both, and no output file left behind. The ADPCM
  // rows change with rate and channels: 44100 Hz stereo offers one at 355 kbps, 22050 Hz stereo
  // one at 178 kbps, and 8000 Hz mono also IMA ADPCM and GSM.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Ffmpeg(dir_ + c.file, c.source, c.options));
    for (const char* out : {"out.wav", "out.aiff"}) {
      const TResult result = Cli("process '" + dir_ + c.file + "' -o '" + dir_ + out + "' --codec Opus");
      EXPECT_EQ(result.status, 2) << result.err;
      const std::string refusal =
          "--codec \"Opus\" is not offered for this format; it offers " + c.offered + "\n";
      EXPECT_NE(result.err.find(refusal), std::string::npos) << out << "\n" << result.err;
      EXPECT_FALSE(std::filesystem::exists(dir_ + out)) << out;
    }
  }
}

// Status 2 marks a mistake in the command line, and status 1 a failure while running. Each
// expected message only has to appear somewhere in stderr, not match it whole.
TEST_F(CliTest, MistakesAndFailuresHaveTheirExitCodes) {
  const std::string in = dir_ + "ok.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=0.2", "-c:a pcm_s16le"));
  // 3000 bytes of one letter under an .mp3 name make a file that exists but matches no format.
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
       "sonvale-cli: " + dir_ +
           "junk.mp3: not loaded: The file's format is not recognised/supported. (its contents match no "
           "format)\n"},
      {"process '" + dir_ + "missing.wav' -o '" + dir_ + "m.wav'", 1,
       "sonvale-cli: " + dir_ + "missing.wav: can not open the file: No such file or directory\n"},
      {"info '" + dir_ + "'", 1,
       "sonvale-cli: " + dir_ + ": can not open the file: it is a folder, not a file\n"},
  };
  for (const Case& c : cases) {
    const TResult result = Cli(c.args);
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
  }
  // The refused codec case must leave no c.wav behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "c.wav"));
}

// The "Samples" and "Sample Rate" rows of `info` for a file.
std::pair<std::string, std::string> LengthAndRate(const TResult& info) {
  // Finds "name: " and returns the text up to the next newline. A missing row gives an empty
  // string, which then fails the caller's comparison. On a last row with no newline, find returns
  // npos and substr takes the rest of the output.
  auto row = [&](const std::string& name) {
    const size_t at = info.out.find(name + ": ");
    if (at == std::string::npos) return std::string();
    const size_t from = at + name.size() + 2;
    return info.out.substr(from, info.out.find('\n', from) - from);
  };
  return {row("Samples"), row("Sample Rate")};
}

// The source is 10 s at 44100 Hz, 441000 frames, and each expected Samples value follows from
// that. Deleting frames 0 to 44099 leaves 441000 − 44100 = 396900. Cutting 1000 frames and pasting
// them twice gives 440000 + 2000 = 442000. Half a second of silence adds 22050, for 463050.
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
      // the paste selects just the pasted copy, which the mute then silences
      {"--select-all --copy --paste end --mute", "882000", "44100 Hz"},
      {"--select 0 999 --cut --cursor 5000 --paste insert --paste begin", "442000", "44100 Hz"},
      // replace swaps the whole selection, its last frame included: 100 frames give way to 1000
      {"--select 0 999 --copy --select 100 199 --paste replace", "441900", "44100 Hz"},
      // a paste puts the cursor after what it pasted; past the last frame, at 0, where the mix goes
      {"--select 0 999 --copy --cursor 440500 --paste overwrite --paste mix", "441500", "44100 Hz"},
      {"--cursor 00:00:05.000 --insert-silence 00:00:00.500", "463050", "44100 Hz"},
      {"--insert-silence 00:00:00.25", "452025", "44100 Hz"},  // a fraction is decimal seconds
      {"--insert-silence 1000 --channels 0 --mute --channels all --swap", "442000", "44100 Hz"},
      {"--select 0 44099 --delete --undo --redo --undo", "441000", "44100 Hz"},
      {"--convert 48000 1", "480000", "48000 Hz"},
      // a second of silence and the sine's first sample (0) are silent; 0.1 s of them stays
      {"--insert-silence 00:00:01.000 --trim-silence -40 0.1 leading", "445409", "44100 Hz"},
  };
  // In the overwrite case, 1000 frames written from 440500 run 500 past the end, giving 441500;
  // the later mix at 0 adds no length. In the trim-silence case, 44100 silent frames plus the
  // sine's first sample form a silent run of 44101 frames. Keeping 4410 of them removes 39691, so
  // 485100 − 39691 = 445409.
  for (const Case& c : cases) {
    const std::string out = dir_ + "edited.wav";
    const TResult processed = Cli("process '" + in + "' " + c.operations + " -o '" + out + "'");
    ASSERT_EQ(processed.status, 0) << c.operations << "\n" << processed.err;
    const auto [samples, rate] = LengthAndRate(Cli("info '" + out + "'"));
    EXPECT_EQ(samples, c.samples) << c.operations;
    EXPECT_EQ(rate, c.rate) << c.operations;
  }
  // --timings is expected to write lines to stderr for the load, for each operation under its
  // option name, and for the save.
  const TResult timed = Cli("process '" + in + "' --select-all --mute --timings -o '" + dir_ + "t.wav'");
  EXPECT_NE(timed.err.find("timing: load "), std::string::npos);
  EXPECT_NE(timed.err.find("timing: --mute "), std::string::npos);
  EXPECT_NE(timed.err.find("timing: save "), std::string::npos);
}

// short.wav is 0.5 s at 8000 Hz, 4000 frames. Values that cannot be parsed or are out of range
// exit 2. Failures found while editing, such as an empty clipboard, nothing to undo or a swap
// without two channels, exit 1. The last case asks for exactly 8589934592 frames, which the parser
// accepts, but adding the 4000 existing frames passes the longest document, so it fails when run.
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
      {"--convert 47000 2", 2, "--convert: '47000' is not a rate; it is 96000, 88200, 64000, 48000"},
      {"--convert 48000 5", 2, "--convert: '5' is not a channel count; it is 1, mono, 2 or stereo"},
      {"--channels 2", 2, "--channels: '2' is not a channel list; it is all, 0,1, 1,0, 0 or 1"},
      {"--select 10 abc", 2,
       "--select: 'abc' is not frames (44100), seconds (1.5s), milliseconds (250ms) or"},
      {"--paste sideways", 2,
       "--paste: 'sideways' is not a paste mode; it is insert, begin, end, replace, overwrite or mix"},
      {"--trim-silence -100 0.1 both", 2, "the threshold is in dB, from -90 to 0"},
      {"--paste insert", 1, "the clipboard is empty"},
      {"--undo", 1, "there is nothing to undo"},
      {"--swap", 1,
       "sonvale-cli: " + in + ": --swap: warning: Please select at least two channels to process.\n"},
      {"--insert-silence 0", 1, "The duration of silence must be greater than 0 samples."},
      // Every typed number is finite and in its range.
      {"--trim-silence nan 0 both", 2, "the threshold is in dB, from -90 to 0"},
      {"--trim-silence -inf 0 both", 2, "the threshold is in dB, from -90 to 0"},
      {"--trim-silence -40 nan both", 2, "'nan' is not a number from 0"},
      {"--trim-silence -40 1e300 both", 2, "'1e300' is not a number from 0"},
      {"--select 0 99999999999999999999", 2, "beyond the longest document, 8589934592 frames"},
      {"--insert-silence 999999999999", 2, "beyond the longest document, 8589934592 frames"},
      {"--insert-silence 99999:00:00.000", 2, "beyond the longest document, 8589934592 frames"},
      {"--insert-silence 8589934592", 1, "The result would be longer than 8589934592 samples"},
  };
  // Every case appends the same -o target. No case may succeed, so never.wav must not exist
  // afterwards.
  for (const Case& c : cases) {
    const TResult result = Cli("process '" + in + "' " + c.args + out);
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "never.wav"));
}

// The source is 1.25 s at 8000 Hz, 10000 frames. With --parts 3, the first two parts get 10000 / 3
// = 3333 frames and the last gets the remaining 3334. Half a second is 4000 frames, so --time
// 00:00:00.500 splits the same way as --samples 4000.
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
    // Parts left by the previous case are removed first, so the part-04 check only sees this run's
    // files.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("part-", 0) == 0) std::filesystem::remove(entry.path());
    }
    const TResult result = Cli("split '" + in + "' " + c.option + " -o '" + dir_ + "part-%02d.wav'");
    ASSERT_EQ(result.status, 0) << c.option << "\n" << result.err;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      char name[32];
      // Parts are numbered from 1 through the %02d pattern in the output name.
      std::snprintf(name, sizeof name, "part-%02zu.wav", i + 1);
      EXPECT_EQ(LengthAndRate(Cli("info '" + dir_ + name + "'")).first, c.lengths[i])
          << c.option << " " << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "part-04.wav")) << c.option;
  }
  // An output name without a number pattern is expected to be a usage error with status 2. Zero
  // samples per part is expected to fail at run time with status 1. Each value in the loop is not
  // a number, out of range or malformed, and must be refused with status 2.
  EXPECT_EQ(Cli("split '" + in + "' --parts 2 -o '" + dir_ + "nonumber.wav'").status, 2);
  EXPECT_EQ(Cli("split '" + in + "' --samples 0 -o '" + dir_ + "p%d.wav'").status, 1);
  for (const char* option : {"--parts nan", "--parts 0", "--samples -5", "--samples 4000x", "--time 1e9",
                             "--time 99999999:00:00.000"}) {
    EXPECT_EQ(Cli("split '" + in + "' " + option + " -o '" + dir_ + "p%d.wav'").status, 2) << option;
  }
  // p1.wav would be the first part written by any of those runs, so none of them may have written
  // a part.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "p1.wav"));
}

// Each effect runs on a 3 s, 44100 Hz file and must exit 0 with nothing on stderr. It must also
// leave the length at 3 × 44100 = 132300 frames. The eq string holds 31 gains, the count that --eq
// requires.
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
  // The 22049 Hz upper bound in the filter message is one below half the 44100 Hz rate.
  const std::pair<std::string, std::string> mistakes[] = {
      {"--volume 300", "--volume: the volume (%) is from 1 to 200, not '300'"},
      {"--filter notch 100 1 0",
       "--filter: 'notch' is not a filter type; it is lowpass, highpass, bandpass, bandstop, peak, lowshelf "
       "or "
       "highshelf"},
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

// An FFT of 256 points gives 128 lines. At 8000 Hz each bin is 8000 / 256 = 31.25 Hz wide, so 1000
// Hz falls exactly on bin 32 and the loudest line must read 1000.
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
  // The test expects an FFT size of 100 and the window name Triangle to be refused as usage
  // errors.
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
  // Each saved file's codec is read back with ffprobe, so an option such as --wma-codec wmav1 is
  // checked to take effect and not just be accepted.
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
  // Each argument ends the path's quote early and opens a new one before the value, so the
  // command's closing quote wraps the value. For example, o.flac' --quality '5 becomes
  // 'dir/o.flac' --quality '5'.
  const std::pair<std::string, std::string> mistakes[] = {
      {"o.flac' --quality '5",
       "--quality does not apply to FLAC files; they take --bits, --level, --non-subset"},
      // Found before the file is read: no MP3 offers 100 kbps at any rate.
      {"o.mp3' --bitrate '100", "--bitrate 100 is not offered for MP3 files; it offers 320, 256"},
      // 8 kbps is offered at low rates only: found when the 48 kHz document is saved.
      {"o.mp3' --bitrate '8", "--bitrate 8 is not offered for MP3 at 48000 Hz; it offers 320, 256"},
      {"o.ogg' --quality '11", "--quality 11 is not offered for Ogg Vorbis files; it offers 0, 1, 2"},
      {"o.m4a' --bitrate '100", "it offers 320, 256, 192, 160, 128, 112, 96, 80, 64, 56, 48, 44, 32, 16, 12"},
  };
  for (const auto& [arguments, message] : mistakes) {
    const TResult result = Cli("process '" + in + "' -o '" + dir_ + arguments + "'");
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_NE(result.err.find(message), std::string::npos) << arguments << "\n" << result.err;
  }
}

// Runs of sonvale-cli started by hand, for what a shell cannot show: signals, closed pipes, resource limits
// and other users. Each test has its own temporary folder setting, so its scratch files can be counted.
class CliRunTest : public CliTest {
 protected:
  // base_ is both the runs' TMPDIR and the folder for inputs, outputs and the captured stderr. It
  // is removed whole after each test.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern + "/";
    errFile_ = base_ + "stderr.txt";
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  struct TChild {
    std::function<void()> setup;  // runs in the child before exec (redirections, limits)
    int stdoutFd = -1;            // -1: /dev/null
    int stderrFd = -1;            // -1: errFile_
  };

  // Starts sonvale-cli with `args` and TMPDIR=base_; returns its process id.
  pid_t Start(const std::vector<std::string>& args) { return Start(args, TChild()); }
  pid_t Start(const std::vector<std::string>& args, const TChild& how) {
    // argv is built before fork, so the child only has to call putenv, open, dup2 and exec. Its
    // pointers point into `all`, which stays alive in this frame and in the child's copy of
    // memory.
    std::vector<std::string> all = {SONVALE_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string tmpdir = "TMPDIR=" + base_;
    const pid_t pid = fork();
    if (pid == 0) {
      // putenv keeps the pointer rather than a copy, so tmpdir must outlive the call; it does,
      // until exec replaces the process image. LC_ALL=C keeps system error texts such as "Broken
      // pipe" in the wording the tests match.
      putenv(const_cast<char*>(tmpdir.c_str()));
      putenv(const_cast<char*>("LC_ALL=C"));
      const int out = how.stdoutFd >= 0 ? how.stdoutFd : open("/dev/null", O_WRONLY);
      const int err =
          how.stderrFd >= 0 ? how.stderrFd : open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      // setup runs after the redirections, so a limit or a change of user it makes holds for the
      // program that exec starts.
      if (how.setup) how.setup();
      execv(argv[0], argv.data());
      // _exit skips atexit handlers and destructors, so a failed exec does not run the test
      // framework's state in the child's copy of memory.
      _exit(127);
    }
    return pid;
  }

  // Waits for the child; kills it after a minute so that a fault cannot hang the suite.
  static int Wait(pid_t pid) {
    int status = 0;
    // 6000 polls of 10 ms give the one-minute limit.
    for (int i = 0; i < 6000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return status;
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "sonvale-cli did not end";
    return status;
  }

  std::string Stderr() const {
    std::ifstream err(errFile_);
    return {std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
  }

  // The instance folders under the temporary folder setting: the scratch space runs leave behind.
  std::vector<std::string> Instances() const {
    std::vector<std::string> names;
    // Each sonvale-* folder under base_ is read as a user's folder, and its entries as instance
    // folders. An empty result means no run left scratch space.
    for (const auto& user : std::filesystem::directory_iterator(base_)) {
      if (!user.is_directory() || user.path().filename().string().rfind("sonvale-", 0) != 0) continue;
      for (const auto& entry : std::filesystem::directory_iterator(user.path()))
        names.push_back(entry.path().string());
    }
    return names;
  }

  // Files in `folder` whose names start with `prefix`.
  static std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().string());
    }
    return names;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::string base_;
  std::string errFile_;
};

// For each signal the test rewrites the target with known text and removes leftover partial saves.
// It then starts a long save, waits up to a minute for a target.mp3.~sv file to appear, and sends
// the signal mid-save.
TEST_F(CliRunTest, SignalsCancelAndLeaveNoScratchFiles) {
  const std::string in = base_ + "short.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=1:sample_rate=44100", "-ac 2 -c:a pcm_s16le"));
  const std::string out = base_ + "target.mp3";
  struct Case {
    int signal;
    bool diesOfIt;  // else it exits with status 1, as a cancelled run does
  };
  // SIGINT is expected to end the run as a cancel with status 1. SIGTERM and SIGHUP are expected
  // to end it by the signal itself, and SIGKILL cannot be handled at all.
  const Case cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGINT, false}, {SIGKILL, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    std::ofstream(out) << "the file as it was";
    for (const std::string& name : FilesStartingWith(base_, "target.mp3.")) std::filesystem::remove(name);
    // Ten hours of silence cost nothing to insert and long to encode: the save is still running when the
    // signal comes.
    const pid_t pid = Start({"process", in, "--insert-silence", "10:00:00.000", "-o", out});
    bool saving = false;
    for (int i = 0; i < 6000 && !saving; ++i) {
      saving = !FilesStartingWith(base_, "target.mp3.~sv").empty();
      if (!saving) usleep(10000);
    }
    ASSERT_TRUE(saving) << Stderr();
    EXPECT_FALSE(Instances().empty());
    kill(pid, c.signal);
    const int status = Wait(pid);
    if (c.diesOfIt) {
      ASSERT_TRUE(WIFSIGNALED(status)) << Stderr();
      EXPECT_EQ(WTERMSIG(status), c.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << Stderr();
      EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    // Whatever the signal, the target must keep its old contents, because the save was going to
    // the separate target.mp3.~sv file.
    EXPECT_EQ(Contents(out), "the file as it was");
    if (c.signal == SIGKILL) {
      // Nothing runs after SIGKILL: the next run removes what the killed one left.
      EXPECT_EQ(Instances().size(), 1u);
      // The info run is started and waited for. The following check expects it to have removed the
      // killed run's instance folder.
      EXPECT_EQ(Wait(Start({"info", in})), 0);
    } else {
      EXPECT_TRUE(FilesStartingWith(base_, "target.mp3.~sv").empty());
    }
    EXPECT_TRUE(Instances().empty());
  }
}

// gone's read end is closed before the child starts, so the child's first write to stdout fails
// with a broken pipe. The test expects a status-1 exit with a message, not death by SIGPIPE.
TEST_F(CliRunTest, ClosedPipesNeitherKillNorLeaveFiles) {
  const std::string in = base_ + "short.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=1:sample_rate=8000", "-c:a pcm_s16le"));
  // A reader that is gone before the output comes, as `sonvale-cli info f.wav | true`.
  int gone[2];
  ASSERT_EQ(pipe(gone), 0);
  close(gone[0]);
  TChild toClosedPipe;
  toClosedPipe.stdoutFd = gone[1];
  int status = Wait(Start({"info", in}, toClosedPipe));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Stderr().find("can not write the output: Broken pipe"), std::string::npos) << Stderr();
  EXPECT_TRUE(Instances().empty());

  // Messages and timings to a closed stderr are lost, and the save completes.
  TChild quiet;
  quiet.stderrFd = gone[1];
  status =
      Wait(Start({"process", in, "--select-all", "--mute", "--timings", "-o", base_ + "saved.wav"}, quiet));
  // The write end stays open here until the second run has ended, because that run's stderr uses
  // it.
  close(gone[1]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(base_ + "saved.wav"));
  EXPECT_TRUE(Instances().empty());
}

// The 1 << 20 byte limit is set in the child before exec, so it binds the program. The default
// 16-bit output of 10 × 44100 × 2 × 2 = 1764000 bytes is over it. The test expects status 1 with
// the system's "File too large" text, and no output or scratch left behind, rather than death by
// SIGXFSZ.
TEST_F(CliRunTest, AFileSizeLimitIsAnErrorNotADeath) {
  const std::string in = base_ + "ten.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=10:sample_rate=44100", "-ac 2 -c:a pcm_s16le"));  // 3.5 MB as floats
  TChild limited;
  limited.setup = [] {
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const int status = Wait(Start({"process", in, "-o", base_ + "never.wav"}, limited));
  ASSERT_TRUE(WIFEXITED(status)) << Stderr();
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Stderr().find("File too large"), std::string::npos) << Stderr();
  EXPECT_FALSE(std::filesystem::exists(base_ + "never.wav"));
  EXPECT_TRUE(Instances().empty());
}

// Root runs first, then the second user, both with the same TMPDIR. Each run must save with status
// 0 and leave no instance folders.
TEST_F(CliRunTest, UsersShareTheTemporaryFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
  // A folder every user may write to, as the system temporary folder is.
  std::filesystem::permissions(base_, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  const std::string in = base_ + "short.wav";
  ASSERT_TRUE(Ffmpeg(in, "sine=d=1:sample_rate=8000", "-c:a pcm_s16le"));
  std::filesystem::permissions(in, std::filesystem::perms::all);
  // One stderr file is opened here and passed to both runs as an inherited descriptor, so the
  // unprivileged run never has to open errFile_ itself.
  const int errFd = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(errFd, 0);
  for (const bool asNobody : {false, true}) {
    SCOPED_TRACE(asNobody ? "nobody" : "root");
    TChild how;
    how.stderrFd = errFd;
    if (asNobody) {
      how.setup = [] {
        // The group is changed before the user, because once the user id is no longer root, setgid
        // would be refused. If either call fails, the child exits with 126 before exec.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
      };
    }
    const int status = Wait(
        Start({"process", in, "--select-all", "--mute", "-o", base_ + (asNobody ? "nobody.wav" : "root.wav")},
              how));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Stderr();
    EXPECT_TRUE(Instances().empty());
  }
  close(errFd);
}

}  // namespace
}  // namespace sonvale
