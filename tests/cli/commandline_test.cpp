// sonvale-cli tried as a new user would: names in any letter case, the forms of positions, several files in
// one run, info as JSON, and one clear line for every failure.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audiofiles.h"
#include "clifixture.h"
#include "smalldisk.h"
#include "tags/tagreader.h"
#include "tags/tagwriter.h"

namespace sonvale {
namespace {

using testing::Ffmpeg;
namespace fs = std::filesystem;

// Every helper works in the suite's folder `dir_` inherited from CliTest, so the files it makes
// outlive a single test and are shared by later tests that use the same names.
class CommandLineTest : public CliTest {
 protected:
  // Ten seconds of a stereo tone at 8000 Hz: 80000 frames.
  static std::string Tone(const std::string& name, double seconds = 10) {
    // `Tone` reuses a file by name. Once "a.wav" exists it is returned as it is, so a second call
    // with another `seconds` still gets the first length. At s=8000 each second is 8000 frames, so
    // 1 s gives 8000 and 2 s gives 16000.
    const std::string path = dir_ + name;
    if (!fs::exists(path)) {
      EXPECT_TRUE(Ffmpeg(
          path, "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):d=" + std::to_string(seconds) + ":s=8000",
          "-c:a pcm_s16le"));
    }
    return path;
  }

  // A fresh, empty folder under the suite's folder, with a trailing "/".
  static std::string Folder(const std::string& name) {
    // Removing the folder first makes each call start empty. The batch loop relies on this, so a
    // case only sees the files it wrote itself.
    fs::remove_all(dir_ + name);
    fs::create_directories(dir_ + name);
    return dir_ + name + "/";
  }

  // `expression` evaluated by Python over `json` (bound to `d`), as a script reading `info --json` would.
  static std::string FromJson(const std::string& json, const std::string& expression) {
    // The JSON goes through a file passed as sys.argv[1] rather than on the command line. The
    // expression is spliced inside single shell quotes, so it must use double quotes for keys and
    // contain no single quote.
    const std::string file = dir_ + "info.json";
    std::ofstream(file) << json;
    const std::string command = "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" +
                                expression + ")' '" + file + "'";
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) result += buffer;
    // A nonzero Python exit (bad JSON, a missing key) fails the test and prints the JSON that
    // caused it.
    EXPECT_EQ(pclose(pipe), 0) << json;
    // Python's print adds one newline, and only that one is dropped. Several values print
    // space-separated unless the expression passes sep.
    if (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
  }

  // The "Samples" row of `info`; empty when there is none.
  static std::string Samples(const std::string& file) {
    // The row is found in the plain `info` text, not in its JSON.
    const std::string out = Cli("info '" + file + "'").out;
    const size_t at = out.find("Samples: ");
    // "Samples: " is 9 characters, so for "Samples: 80000\n" the substring starts 9 past `at` and
    // stops before the newline, giving "80000". With no newline after it, the rest of the output
    // is taken.
    return at == std::string::npos ? "" : out.substr(at + 9, out.find('\n', at) - at - 9);
  }

  // Reads the whole file in binary, so two outputs can be compared byte for byte.
  static std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
};

// Each case runs `process` and checks the exit status (0 on success, 2 for a usage mistake) and
// stderr. All cases write the same output path, each run overwriting the last.
TEST_F(CommandLineTest, NamesMatchInAnyLetterCaseAndAWrongOneListsTheRightOnes) {
  const std::string in = Tone("names.wav");
  struct Case {
    std::string args;  // after "process IN"
    int status;
    std::string message;  // in stderr; empty: stderr is empty
  };
  // Accepted names are mixed in case to show that matching ignores letter case. Refused names must
  // produce a message that lists the valid choices.
  const Case cases[] = {
      {"--fade-in LINEAR", 0, ""},
      {"--fade-out 'double-EXPONENTIAL sigmoid'", 0, ""},
      {"--filter LowPass 1000 0.7 0", 0, ""},
      {"--select-all --copy --paste INSERT", 0, ""},
      {"--trim-silence -40 0.1 Both", 0, ""},
      {"--convert 48000 Mono", 0, ""},
      {"--channels ALL --select-all --mute", 0, ""},
      {"--filter SideChain 1000 0.7 0", 2,
       "--filter: 'SideChain' is not a filter type; it is lowpass, highpass, bandpass, bandstop, peak, "
       "lowshelf "
       "or highshelf"},
      {"--trim-silence -40 0.1 middle", 2,
       "--trim-silence: 'middle' is not a mode; it is leading, trailing or both"},
  };
  for (const Case& c : cases) {
    const TResult result = Cli("process '" + in + "' " + c.args + " -o '" + dir_ + "names-out.wav'");
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
    // An empty expected message means stderr must be entirely empty on success, with no warnings.
    if (c.message.empty()) {
      EXPECT_EQ(result.err, "") << c.args;
    } else {
      EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
    }
  }
  // Writer options and the spectrum's window too.
  const TResult mp3 = Cli("process '" + in + "' -o '" + dir_ + "names.mp3' --mode CBR --bitrate 64");
  EXPECT_EQ(mp3.status, 0) << mp3.err;
  // The chosen format is checked through `info --json`, read the way a script would.
  EXPECT_EQ(FromJson(Cli("info --json '" + dir_ + "names.mp3'").out, "d[0][\"format\"]"), "MP3");
  const TResult badMode = Cli("process '" + in + "' -o '" + dir_ + "never.mp3' --mode fast");
  EXPECT_EQ(badMode.status, 2);
  EXPECT_NE(badMode.err.find("--mode fast is not offered for MP3 files; it offers cbr, vbr, abr"),
            std::string::npos)
      << badMode.err;
  EXPECT_EQ(Cli("spectrum '" + in + "' --fft 256 --window hanning").status, 0);
  const TResult window = Cli("spectrum '" + in + "' --window Triangle");
  EXPECT_EQ(window.status, 2);
  EXPECT_NE(window.err.find("'Triangle' is not a window; it is Rectangular, Hamming, Hanning"),
            std::string::npos)
      << window.err;
}

// Each case inserts silence of the given length into the 80000-frame tone, and the result must
// hold 80000 plus that many frames. For example, "1:02.5" is 62.5 s × 8000 = 500000, "0.5ms" is 4
// and "0:00:00.001" is 8. A bare "1.5" is refused because a bare number counts frames. "1:75" and
// "1:60:00" are refused for seconds or minutes of 60 or more.
TEST_F(CommandLineTest, PositionsAndLengthsTakeTheFormsPeopleType) {
  const std::string in = Tone("forms.wav");  // 80000 frames at 8000 Hz
  const std::string out = dir_ + "forms-out.wav";
  struct Case {
    std::string length;
    int64_t frames;  // inserted; -1: refused as a usage mistake
  };
  const Case cases[] = {
      {"8000", 8000},     {"1.5s", 12000},        {".5s", 4000},       {"250ms", 2000},    {"0.5ms", 4},
      {"1:02.5", 500000}, {"00:00:01.000", 8000}, {"0:01:00", 480000}, {"0:00:00.001", 8}, {"1.5", -1},
      {"1:75", -1},       {"1:60:00", -1},        {"-1s", -1},         {"5 s", -1},        {"2x", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    // The length is single-quoted, so the empty case and "5 s" reach the program as one argument
    // each.
    const TResult result = Cli("process '" + in + "' --insert-silence '" + c.length + "' -o '" + out + "'");
    if (c.frames < 0) {
      EXPECT_EQ(result.status, 2) << c.length;
      EXPECT_NE(result.err.find("seconds (1.5s), milliseconds (250ms) or [[hh:]mm:]ss[.mmm]"),
                std::string::npos)
          << c.length << "\n"
          << result.err;
      continue;
    }
    // ASSERT stops the test here, so `Samples` never reads a stale output from an earlier case.
    ASSERT_EQ(result.status, 0) << c.length << "\n" << result.err;
    EXPECT_EQ(Samples(out), std::to_string(80000 + c.frames)) << c.length;
  }
  // A selection in seconds and a split by a time in milliseconds.
  ASSERT_EQ(Cli("process '" + in + "' --select 1s 23999 --delete -o '" + out + "'").status, 0);
  // 1s is frame 8000, and the end frame 23999 is inclusive: 80000 − (23999 − 8000 + 1) = 64000.
  EXPECT_EQ(Samples(out), "64000");
  const std::string parts = Folder("time-parts");
  // 2500ms at 8000 Hz is 20000 frames, so the 80000 frames split into exactly four parts and no
  // p5.wav is made.
  ASSERT_EQ(Cli("split '" + in + "' --time 2500ms -o '" + parts + "p%d.wav'").status, 0);
  EXPECT_EQ(Samples(parts + "p1.wav"), "20000");
  EXPECT_EQ(Samples(parts + "p4.wav"), "20000");
  EXPECT_FALSE(fs::exists(parts + "p5.wav"));
  // The help text must spell out the same position forms the refusal message names.
  const TResult help = Cli("--help");
  EXPECT_NE(help.out.find("frames (44100), seconds (1.5s), milliseconds (250ms) or [[hh:]mm:]ss[.mmm]"),
            std::string::npos);
}

// Several inputs are written into one folder or through a pattern, with `-j 2` on every run.
TEST_F(CommandLineTest, SeveralInputsGoToAFolderOrAPattern) {
  const std::string a = Tone("a.wav", 1);
  const std::string b = Tone("b.wav", 2);
  const std::string sub = Folder("sub");
  // sub/a.wav has the same base name as a.wav, so both would map to one output file in the folder.
  // This sets up the refused case.
  ASSERT_TRUE(Ffmpeg(sub + "a.wav", "sine=d=3:sample_rate=8000", "-c:a pcm_s16le"));
  struct Case {
    std::string inputs;
    std::string out;  // "OUT/" is the case's own empty folder
    std::string options;
    int status;
    std::vector<std::string> made;     // in OUT/, with the samples of each
    std::vector<std::string> samples;  // per made file
    std::string message;               // in stderr
  };
  // For the MP3 cases the `samples` list is empty, so only the file names are checked.
  const Case cases[] = {
      {"'" + a + "' '" + b + "'", "OUT/", "--format flac", 0, {"a.flac", "b.flac"}, {"8000", "16000"}, ""},
      {"'" + a + "' '" + b + "'", "OUT/", "", 0, {"a.wav", "b.wav"}, {"8000", "16000"}, ""},
      {"'" + a + "' '" + b + "'", "OUT/%n-%02d.wav", "", 0, {"a-01.wav", "b-02.wav"}, {"8000", "16000"}, ""},
      {"'" + a + "' '" + b + "'", "OUT/take%d", "--format .MP3", 0, {"take1.MP3", "take2.MP3"}, {}, ""},
      // Each file's clipboard is its own, even when files take turns.
      {"'" + a + "' '" + b + "'",
       "OUT/",
       "--select-all --copy --paste end",
       0,
       {"a.wav", "b.wav"},
       {"16000", "32000"},
       ""},
      // One bad input among good ones: the others are done, and the run says it failed.
      {"'" + a + "' '" + dir_ + "gone.wav' '" + b + "'",
       "OUT/",
       "",
       1,
       {"a.wav", "b.wav"},
       {"8000", "16000"},
       "sonvale-cli: " + dir_ + "gone.wav: can not open the file: No such file or directory\n"},
      // Refused before anything runs.
      {"'" + a + "' '" + sub + "a.wav'",
       "OUT/",
       "",
       2,
       {},
       {},
       "are the same output file; nothing was written"},
      {"'" + a + "' '" + b + "'",
       "OUT/same.wav",
       "",
       2,
       {},
       {},
       "several inputs need -o FOLDER/ or a pattern"},
      {"'" + a + "' '" + b + "'", "OUT/missing/", "", 2, {}, {}, "the folder '"},
      {"'" + a + "' '" + b + "'", "OUT/", "--format mp4", 2, {}, {}, "no writer for '"},
      {"'" + a + "' '" + b + "'",
       "OUT/",
       "--format mp3 --bitrate 100",
       2,
       {},
       {},
       "--bitrate 100 is not offered for MP3 files"},
      {"'" + a + "' '" + b + "'", "OUT/", "--format flac --quality 5", 2, {}, {}, "--quality does not apply"},
      {"'" + a + "' '" + b + "'", "OUT/", "-j 0", 2, {}, {}, "-j: '0' is not a whole number from 1 to 256"},
      {"'" + a + "' '" + b + "'", "OUT/", "-j two", 2, {}, {}, "-j: 'two' is not a whole number"},
  };
  for (const Case& c : cases) {
    // "OUT/" is 4 characters and is replaced by the fresh folder, which ends in "/". For example,
    // "OUT/take%d" becomes dir_ + "batch/take%d".
    const std::string out = Folder("batch");
    std::string target = c.out;
    target.replace(0, 4, out);
    // `-j 2` comes after the case's options. The "-j 0" and "-j two" cases therefore show that a
    // bad value is refused even when a valid one follows.
    const TResult result = Cli("process " + c.inputs + " " + c.options + " -o '" + target + "' -j 2");
    SCOPED_TRACE(c.inputs + " " + c.options + " -o " + c.out + "\n" + result.err);
    EXPECT_EQ(result.status, c.status);
    // std::string::find of an empty string returns 0, so cases with no message pass this check
    // whatever stderr holds.
    EXPECT_NE(result.err.find(c.message), std::string::npos);
    std::vector<std::string> made;
    // directory_iterator gives no fixed order, so the names are sorted before being compared with
    // the sorted expectation.
    for (const auto& entry : fs::directory_iterator(out)) made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.made);
    // `samples` is indexed in step with `made`, so both lists must list files in the same order.
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_EQ(Samples(out + c.made[i]), c.samples[i]);
    // One summary line per file that ran.
    if (c.status != 2) {
      // Each input is wrapped in one pair of single quotes, so half the quote count is the number
      // of inputs. For example, three inputs give six quotes and three expected lines. This
      // includes the input that failed to open.
      EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
                std::count(c.inputs.begin(), c.inputs.end(), '\'') / 2)
          << result.out;
      // The summary line has the form "INPUT -> OUTPUT".
      EXPECT_NE(result.out.find(a + " -> " + out), std::string::npos) << result.out;
    }
  }
}

// Running files in parallel (-j 2) must give byte-identical FLAC files to running them one at a
// time (-j 1).
TEST_F(CommandLineTest, FilesRunAtOnceGiveWhatTheyGiveOneAtATime) {
  std::string inputs;
  for (int i = 0; i < 5; ++i) {
    const std::string name = dir_ + "par" + std::to_string(i) + ".wav";
    // Distinct seeds and lengths (2 to 6 s) make every input different, so a mix-up between files
    // would show as a mismatch.
    ASSERT_TRUE(
        Ffmpeg(name, "anoisesrc=d=" + std::to_string(2 + i) + ":sample_rate=22050:seed=" + std::to_string(i),
               "-ac 2 -c:a pcm_s16le"));
    inputs += " '" + name + "'";
  }
  const std::string operations = " --loudness -16 --fade-in Linear --filter highpass 200 0.7 0";
  const std::string alone = Folder("alone");
  const std::string together = Folder("together");
  const TResult one = Cli("process" + inputs + operations + " -j 1 --format flac -o '" + alone + "'");
  ASSERT_EQ(one.status, 0) << one.err;
  const TResult two = Cli("process" + inputs + operations + " -j 2 --format flac -o '" + together + "'");
  ASSERT_EQ(two.status, 0) << two.err;
  // The parallel run must also stay silent on stderr.
  EXPECT_EQ(two.err, "");
  for (int i = 0; i < 5; ++i) {
    const std::string name = "par" + std::to_string(i) + ".flac";
    EXPECT_EQ(Contents(together + name), Contents(alone + name)) << name;
    // A minimum size keeps two equally empty or truncated outputs from passing as a match.
    EXPECT_GT(Contents(together + name).size(), 1000u) << name;
  }
}

TEST_F(CommandLineTest, InfoAsJsonReadsBackInAParser) {
  // The file name itself contains double quotes, which the JSON must escape.
  const std::string tagged = dir_ + "Tagged \"one\".flac";
  ASSERT_TRUE(Ffmpeg(tagged, "aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):d=2:s=44100",
                     "-c:a flac -sample_fmt s16 -metadata 'title=Dawn \"Ü\" \\ back' -metadata artist=Quill "
                     "-metadata track=7"));
  // Every field and picture too: a field of two values, a line break, quotes where JSON needs escapes.
  std::optional<TMetadata> metadata = ReadMetadata(tagged);
  // The tags written by ffmpeg are read back, extended and written again before `info` runs.
  ASSERT_TRUE(metadata);
  metadata->fields["PERFORMER"] = {"One", "Two \"2\""};
  metadata->fields["LYRICS"] = {"line\nnext"};
  // Picture types 3 and 4 must appear in the JSON with the names "Front Cover" and "Back Cover".
  metadata->pictures.push_back({3, "image/png", "front \"cover\"", std::vector<unsigned char>(321, 9)});
  metadata->pictures.push_back({4, "image/jpeg", "", std::vector<unsigned char>(17, 1)});
  WriteMetadata(tagged, ".flac", *metadata);
  const std::string tone = Tone("json.wav", 1);
  // The third file does not exist, so the run ends with status 1 and still lists an entry for it.
  const std::string files = "'" + tagged + "' '" + tone + "' '" + dir_ + "nothing.wav'";
  const TResult info = Cli("info --json " + files);
  EXPECT_EQ(info.status, 1);  // one of them could not be read
  const std::string fields =
      "len(d), d[0][\"file\"], d[0][\"format\"], d[0][\"sample_rate\"], d[0][\"channels\"], "
      "d[0][\"samples\"], d[0][\"tags\"][\"title\"], d[0][\"tags\"][\"artist\"], d[0][\"tags\"][\"track\"], "
      "round(d[0][\"peak_level_db\"], 1), d[0][\"duration_seconds\"], sep=\"|\"";
  // 2 s at 44100 Hz gives 88200 samples. An amplitude of 0.5 peaks at 20·log10(0.5) ≈ −6.02 dB,
  // which rounds to −6.0.
  EXPECT_EQ(FromJson(info.out, fields),
            "3|" + tagged + "|FLAC|44100|2|88200|Dawn \"Ü\" \\ back|Quill|7|-6.0|2");
  EXPECT_EQ(FromJson(info.out, "d[1][\"sample_rate\"], d[1][\"bits_per_sample\"], d[1][\"file_size\"]"),
            "8000 16 " + std::to_string(fs::file_size(tone)));
  // Python prints the parsed dict in its repr form, with single quotes. A file that failed carries
  // only "file" and "error".
  EXPECT_EQ(FromJson(info.out, "d[2]"), "{'file': '" + dir_ + "nothing.wav', 'error': 'not loaded'}");
  // Printing lists shows each item's repr, so the title's backslash appears doubled and the line
  // break appears as "\n".
  EXPECT_EQ(FromJson(info.out, "d[0][\"fields\"][\"TITLE\"], d[0][\"fields\"][\"PERFORMER\"], "
                               "d[0][\"fields\"][\"LYRICS\"], d[0][\"fields\"][\"TRACKNUMBER\"], sep=\"|\""),
            "['Dawn \"Ü\" \\\\ back']|['One', 'Two \"2\"']|['line\\nnext']|['7']");
  EXPECT_EQ(FromJson(info.out, "[(p[\"type\"], p[\"type_name\"], p[\"mime_type\"], p[\"description\"], "
                               "p[\"size\"]) for p in d[0][\"pictures\"]]"),
            "[(3, 'Front Cover', 'image/png', 'front \"cover\"', 321), "
            "(4, 'Back Cover', 'image/jpeg', '', 17)]");
  // A file without pictures still has the (empty) list, so scripts need not test for it.
  EXPECT_EQ(FromJson(info.out, "d[1][\"pictures\"], type(d[1][\"fields\"]).__name__"), "[] dict");
}

// Each failure must exit with the expected status and put one line on stderr naming the file and
// the reason.
TEST_F(CommandLineTest, EveryFailureSaysWhichFileAndWhyOnOneLine) {
  const std::string in = Tone("msg.wav", 1);  // 8000 frames
  // A zero-length WAV is used to trigger "the file has no samples".
  ASSERT_TRUE(Ffmpeg(dir_ + "empty.wav", "anullsrc=d=0:sample_rate=8000", "-c:a pcm_s16le"));
  fs::create_directories(dir_ + "real");
  // l1 and l2 both point at "real", so l1/p.wav and l2/p.wav are one file, and the split must be
  // refused before writing.
  for (const char* link : {"l1", "l2"}) {
    fs::remove(dir_ + link);
    fs::create_directory_symlink(dir_ + "real", dir_ + link);
  }
  struct Case {
    std::string args;
    int status;
    std::string message;  // stderr contains it
  };
  // "msg%%d" holds a literal percent and "ms%c" holds no %d, so neither counts as a part pattern.
  const Case cases[] = {
      {"info '" + dir_ + "nope.wav'", 1,
       "sonvale-cli: " + dir_ + "nope.wav: can not open the file: No such file or directory\n"},
      {"spectrum '" + dir_ + "empty.wav'", 1,
       "sonvale-cli: " + dir_ + "empty.wav: no spectrum: the file has no samples\n"},
      {"split '" + in + "' --parts 2 -o '" + dir_ + "p%d.xyz'", 2, "no writer for '" + dir_ + "p1.xyz'"},
      {"split '" + in + "' --parts 2 -o '" + dir_ + "nowhere/p%d.wav'", 2, "does not exist"},
      {"split '" + in + "' --parts 8001 -o '" + dir_ + "p%d.wav'", 2,
       "--parts 8001: the file has only 8000 frames, and every part needs one"},
      {"split '" + in + "' --parts 2 -o '" + dir_ + "l%d/p.wav'", 2, "are the same output file"},
      {"split '" + in + "' --parts 2 -o '" + dir_ + "msg%%d.wav'", 2, "-o needs a pattern with %d"},
      {"split '" + in + "' --samples 4000 -o '" + dir_ + "ms%c.wav'", 2, "-o needs a pattern with %d"},
      {"process '" + in + "' --volume abc -o '" + dir_ + "x.wav'", 2,
       "--volume: the volume (%) is from 1 to 200"},
      {"process '" + in + "' --smooth 1e999 -o '" + dir_ + "x.wav'", 2, "--smooth: the length"},
      {"split '" + in + "' --parts 1.5 -o '" + dir_ + "p%d.wav'", 2, "--parts: '1.5' is not a whole number"},
      {"process '" + in + "' -o '" + dir_.substr(0, dir_.size() - 1) + "'", 2, "is a folder; write '"},
  };
  for (const Case& c : cases) {
    const TResult result = Cli(c.args);
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args << "\n" << result.err;
    // Searching for "rror:" catches both "Error:" and "error:" in any message.
    EXPECT_EQ(result.err.find("rror:"), std::string::npos) << result.err;
  }
  // The refused splits must leave nothing behind, neither through the links nor in the suite's
  // folder.
  EXPECT_FALSE(fs::exists(dir_ + "real/p.wav"));
  EXPECT_FALSE(fs::exists(dir_ + "p1.wav"));
}

TEST_F(CommandLineTest, APermissionProblemIsNamed) {
  // setpriv can only switch to another user when running as root.
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as another user, which needs root";
  // The suite's folder is the owner's alone: another user may not read what is in it.
  const std::string in = Tone("private.wav", 1);
  // Uid and gid 65534 cannot enter the suite's folder. TMPDIR is therefore set to /tmp instead,
  // and 2>&1 gathers stderr into the same pipe.
  const std::string command =
      "LC_ALL=C TMPDIR=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups " SONVALE_CLI " info '" + in +
      "' 2>&1";
  std::string err;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) err += buffer;
  EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1);
  // The message must carry the system's reason, in the C locale.
  EXPECT_EQ(err, "sonvale-cli: " + in + ": can not open the file: Permission denied\n");
}

TEST_F(CommandLineTest, AFullDiskIsNamedForEveryFormat) {
  // The test disk holds 1 MiB (1 << 20 bytes).
  testing::TSmallDisk disk(size_t{1} << 20);
  const std::string in = dir_ + "noise.wav";
  // 20 s × 44100 Hz × 2 channels × 2 bytes is 3528000 bytes of PCM, far more than the small disk
  // can take.
  ASSERT_TRUE(Ffmpeg(in, "anoisesrc=d=20:sample_rate=44100", "-ac 2 -c:a pcm_s16le"));
  disk.Fill(64 * 1024);
  for (const char* extension : {"flac", "wav", "mp3"}) {
    const std::string out = disk.Path() + "/full." + extension;
    const TResult result = Cli("process '" + in + "' -o '" + out + "'");
    SCOPED_TRACE(std::string(extension) + " on " + disk.Kind() + "\n" + result.err);
    EXPECT_EQ(result.status, 1);
    // rfind with position 0 returning 0 means stderr starts with this prefix.
    EXPECT_EQ(result.err.rfind("sonvale-cli: " + out + ": not saved: Can not write data to the disk! (", 0),
              0u);
    // The expected system reason depends on `disk.SharedSpace()`, so each kind of small disk is
    // checked against its own ending.
    EXPECT_NE(result.err.find(disk.SharedSpace() ? "No space left on device)\n" : "File too large)\n"),
              std::string::npos);
    // A failed save must not leave a partial output file.
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace sonvale
