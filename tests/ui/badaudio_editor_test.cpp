// Damaged and hostile audio files through every door of the editor: the Open dialog, a drop on the window and
// the command line. Each either opens as a document or is refused with one clear box; nothing crashes or
// hangs, no scratch file stays behind and the document already open keeps its audio, its changes and its
// undo history.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "audiofiles.h"
#include "craftedfiles.h"
#include "mainwindowfixture.h"
#include "audio/player.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

namespace fs = std::filesystem;
using testing::TBytes;

// One second of a stereo tone: short, so that the many files of this test are made and opened quickly.
constexpr const char* kSecond = "aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*440*t):d=1:s=44100";

struct TFormat {
  const char* extension;
  const char* options;  // ffmpeg's output options
};
const TFormat kFormats[] = {
    {"wav", "-c:a pcm_s16le"},   {"aiff", "-c:a pcm_s16be"}, {"flac", "-c:a flac"},
    {"mp3", "-c:a libmp3lame"},  {"ogg", "-c:a libvorbis"},  {"opus", "-c:a libopus"},
    {"m4a", "-c:a aac"},         {"wma", "-c:a wmav2"},      {"ac3", "-c:a ac3"},
    {"aac", "-c:a aac -f adts"}, {"wv", "-c:a wavpack"},     {"tta", "-c:a tta"},
};

struct TDamage {
  const char* name;
  void (*apply)(TBytes&);
};
const TDamage kDamages[] = {
    {"cut-to-header", testing::CutToHeader},
    {"cut-in-half", testing::CutInHalf},
    {"flipped", testing::FlipBitsEverywhere},
    {"noise", testing::ReplaceWithNoise},
};

// What opening a file must come to.
enum class TExpect {
  Refused,  // one "File Loading Error!" box, no window
  Opens,    // a ready document, no box
  Either,   // damaged: refused as above, or opened (perhaps with one warning about the damage)
  Nothing,  // no window and no box (a name that does not exist)
};

struct TBadFile {
  std::string label;
  QString path;
  TExpect expect;
  QString text;  // for Refused: the box's text, when it is known (its first line, or all of it)
};

// The first line of each text: the described message, without the file's name and reason under it.
QStringList FirstLines(const QStringList& texts) {
  QStringList lines;
  for (const QString& text : texts) lines << text.section('\n', 0, 0);
  return lines;
}

struct TShownBox {
  TMessageKind kind;
  QString caption;
  QString text;
};

class BadAudioEditorTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    RecordBoxes();
    QDir().mkpath(Root() + "/bad");
  }

  void RecordBoxes() {
    window_->Host().showMessageBox = [this](TMessageKind kind, const std::string& caption,
                                            const std::string& text) {
      boxes_.push_back({kind, QString::fromStdString(caption), QString::fromStdString(text)});
    };
    prompts_->showError = [this](const QString& text) {
      boxes_.push_back({TMessageKind::Error, "showError", text});
    };
  }

  std::string Bad(const std::string& name) const { return (Root() + "/bad/").toStdString() + name; }

  // Every kind of file the editor must survive, made now.
  std::vector<TBadFile> MakeBadFiles() {
    std::vector<TBadFile> files;
    for (const TFormat& format : kFormats) {
      const std::string good = Bad(std::string("good.") + format.extension);
      EXPECT_TRUE(testing::Ffmpeg(good, kSecond, format.options)) << good;
      const TBytes bytes = testing::ReadBytes(good);
      for (const TDamage& damage : kDamages) {
        const std::string name = std::string(damage.name) + "." + format.extension;
        TBytes damaged = bytes;
        damage.apply(damaged);
        testing::WriteBytes(Bad(name), damaged);
        const bool noise = damage.apply == testing::ReplaceWithNoise;
        files.push_back({name, QString::fromStdString(Bad(name)), noise ? TExpect::Refused : TExpect::Either,
                         noise ? kNotRecognised : QString()});
      }
      fs::remove(good);
    }
    // Empty files and headers with values no real file has.
    testing::WriteBytes(Bad("empty.wav"), {});
    files.push_back({"empty.wav", QString::fromStdString(Bad("empty.wav")), TExpect::Refused,
                     kNotRecognised + "\nempty.wav: the file is empty"});
    const std::string fast = Bad("fast.wav");
    EXPECT_TRUE(testing::Ffmpeg(fast, kSecond, "-c:a pcm_s16le"));
    EXPECT_TRUE(testing::SetWavRate(fast, 300000000));
    files.push_back({"fast.wav", QString::fromStdString(fast), TExpect::Refused,
                     "The file's sample rate of 300000000 Hz is not supported; the rate must be from 1000 to "
                     "1536000 Hz."});
    for (const uint16_t channels : {uint16_t{0}, uint16_t{3}, uint16_t{1000}}) {
      const std::string name = "channels-" + std::to_string(channels) + ".wav";
      EXPECT_TRUE(testing::Ffmpeg(Bad(name), kSecond, "-c:a pcm_s16le"));
      EXPECT_TRUE(testing::SetWavChannels(Bad(name), channels));
      files.push_back({name, QString::fromStdString(Bad(name)), TExpect::Either, {}});
    }
    for (const auto& [name, make] : testing::kEndlessFiles) {
      EXPECT_TRUE(make(Bad(name))) << name;
      files.push_back({name, QString::fromStdString(Bad(name)), TExpect::Opens, {}});
    }
    // Not a file at all, and a file that is gone by the time it is opened.
    QDir().mkpath(QString::fromStdString(Bad("folder.wav")));
    files.push_back({"folder.wav", QString::fromStdString(Bad("folder.wav")), TExpect::Refused,
                     kCanNotOpen + "\nfolder.wav: not a regular file"});
    files.push_back({"vanished.wav", QString::fromStdString(Bad("vanished.wav")), TExpect::Nothing, {}});
    // A named pipe that nobody writes to: opening it for reading would wait for a writer.
    EXPECT_EQ(mkfifo(Bad("pipe.wav").c_str(), 0600), 0);
    files.push_back({"pipe.wav", QString::fromStdString(Bad("pipe.wav")), TExpect::Refused,
                     kCanNotOpen + "\npipe.wav: not a regular file"});
    // Good files whose names are hard to pass around.
    for (const char* name : {"with spaces .wav", "it's \"quoted\".wav", "new\nline.wav", "semi;colon&amp.wav",
                             "-dash.wav", "ünïcødé.wav", "%20percent.wav", "#hash?.wav"}) {
      fs::copy_file(tone_.toStdString(), Bad(name));
      files.push_back({name, QString::fromStdString(Bad(name)), TExpect::Opens, {}});
    }
    return files;
  }

  // The files in the temporary folder, wherever below it.
  QStringList ScratchFiles() const {
    QStringList names;
    for (const auto& entry : fs::recursive_directory_iterator((Root() + "/tmp").toStdString()))
      if (!entry.is_directory()) names << QString::fromStdString(entry.path().string());
    names.sort();
    return names;
  }

  // Checks what opening `file` came to; closes a window it opened.
  void CheckOutcome(const TBadFile& file, const QList<TMDIChild*>& before) {
    QList<TMDIChild*> added;
    for (TMDIChild* child : window_->Children())
      if (!before.contains(child)) added << child;
    const bool opened = !added.isEmpty();
    switch (file.expect) {
      case TExpect::Nothing:
        EXPECT_FALSE(opened);
        EXPECT_TRUE(boxes_.empty());
        break;
      case TExpect::Opens:
        ASSERT_EQ(added.size(), 1);
        EXPECT_TRUE(added[0]->Document().Ready);
        EXPECT_GT(added[0]->Document().Length, 0);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();
        break;
      case TExpect::Refused:
        EXPECT_FALSE(opened);
        CheckRefusal(file);
        break;
      case TExpect::Either:
        if (!opened) {
          CheckRefusal(file);
          break;
        }
        ASSERT_EQ(added.size(), 1);
        EXPECT_TRUE(added[0]->Document().Ready);
        // A file that opens with damage says so once, as a warning.
        ASSERT_LE(boxes_.size(), 1u);
        if (!boxes_.empty()) {
          EXPECT_EQ(boxes_[0].kind, TMessageKind::Warning);
          EXPECT_EQ(boxes_[0].caption, "Warning");
          const QString& text = boxes_[0].text;
          EXPECT_TRUE(text.contains("could not be decoded") || text.contains("could not be read after") ||
                      text.contains("The file ends early: ") ||
                      text.contains("was mixed down to stereo"))
              << text.toStdString();
        }
        break;
    }
    for (TMDIChild* child : added) child->CloseWithoutAsking();
    Settle();
  }

  void CheckRefusal(const TBadFile& file) {
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].kind, TMessageKind::Warning);
    EXPECT_EQ(boxes_[0].caption, "File Loading Error!");
    const QString& text = boxes_[0].text;
    // The described text, and under it the file's name with the reason where there is one.
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    const QString name = QFileInfo(file.path).fileName();
    EXPECT_TRUE(lines[1] == name || lines[1].startsWith(name + ": ")) << text.toStdString();
    if (file.text.contains('\n')) {
      EXPECT_EQ(text, file.text);
    } else if (!file.text.isEmpty()) {
      EXPECT_EQ(lines[0], file.text);
    } else {
      // A sentence for a person: not empty, no error number or library jargon.
      EXPECT_GT(lines[0].size(), 10) << text.toStdString();
      EXPECT_FALSE(lines[0].contains(QRegularExpression("-?\\b[0-9]{4,}\\b"))) << text.toStdString();
    }
  }

  // A modified document with undo history, open beside the bad files.
  TMDIChild& OpenEditedTone() {
    TMDIChild* child = window_->OpenDocument(tone_);
    EXPECT_NE(child, nullptr);
    Settle();
    child->View().SetSelectionNotify(true, 1000, 9000);
    Act("MuteAction").trigger();
    Settle();
    EXPECT_TRUE(child->Document().Modified);
    return *child;
  }

  static std::vector<float> Samples(Twavefile& document) {
    std::vector<float> samples(static_cast<size_t>(document.Length * document.Channels));
    document.Store()->ReadAt(kAllChannels, samples.data(), document.Length, 0);
    return samples;
  }

  struct TState {
    std::vector<float> samples;
    bool modified;
    int64_t undoSteps;
    bool operator==(const TState&) const = default;
  };
  static TState StateOf(TMDIChild& child) {
    return {Samples(child.Document()), child.Document().Modified, child.Document().UndoStack().Count()};
  }

  // A drop of the file with a second one behind it, which a drop ignores.
  void DropOnWindow(const QString& path) {
    window_->DropUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(tone_)});
  }

  inline static const QString kNotRecognised = "The file's format is not recognised/supported.";
  inline static const QString kCanNotOpen = "can not open the file";
  std::vector<TShownBox> boxes_;
};

TEST_F(BadAudioEditorTest, EachFileOpensOrIsRefusedWithOneBoxThroughTheDialogAndADrop) {
  const std::vector<TBadFile> files = MakeBadFiles();
  TMDIChild& tone = OpenEditedTone();
  const TState toneState = StateOf(tone);
  const QStringList scratch = ScratchFiles();
  int tried = 0;
  for (const TBadFile& file : files) {
    for (const char* door : {"dialog", "drop"}) {
      SCOPED_TRACE(file.label + " through the " + door);
      boxes_.clear();
      const QList<TMDIChild*> before = window_->Children();
      if (std::string(door) == "dialog") {
        prompts_->openFiles = [&file] { return QStringList{file.path}; };
        Act("OpenAction").trigger();
      } else {
        DropOnWindow(file.path);
      }
      Settle();
      ++tried;
      CheckOutcome(file, before);
      ASSERT_EQ(window_->Children(), QList<TMDIChild*>{&tone});
      EXPECT_TRUE(StateOf(tone) == toneState);
      EXPECT_EQ(ScratchFiles(), scratch);
    }
  }
  std::cout << "[ inputs   ] " << files.size() << " files, " << tried << " opens\n";
  EXPECT_EQ(window_->RecentFiles().Items().size(), 5);  // good names that opened were remembered
}

// The command line takes many names at once; the files whose outcome is known beforehand (not the damaged
// ones, which may open or not) give their boxes in the order of the names.
TEST_F(BadAudioEditorTest, AFileOfSixChannelsOpensWithOneWarningThatItWasMixedDown) {
  const std::string six = Bad("six.flac");
  ASSERT_TRUE(testing::Ffmpeg(six, kSecond, "-ac 6 -c:a flac"));
  prompts_->openFiles = [&six] { return QStringList{QString::fromStdString(six)}; };
  Act("OpenAction").trigger();
  Settle();
  ASSERT_EQ(window_->Children().size(), 1);
  EXPECT_EQ(window_->Children()[0]->Document().SourceChannels, 6);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, TMessageKind::Warning);
  EXPECT_EQ(boxes_[0].caption, "Warning");
  EXPECT_EQ(boxes_[0].text,
            "The file has 6 channels and was mixed down to stereo; saving it keeps only the stereo mix.");
  // Editing and playing the document says nothing more.
  window_->Children()[0]->View().SetSelectionNotify(true, 1000, 9000);
  Act("MuteAction").trigger();
  Settle();
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(BadAudioEditorTest, TheCommandLineOpensTheGoodFilesAndRefusesTheOthersInOrder) {
  QStringList arguments{tone_};
  QStringList said;
  int opens = 1;
  for (const TBadFile& file : MakeBadFiles()) {
    if (file.expect == TExpect::Either) continue;
    arguments << file.path;
    if (file.expect == TExpect::Refused) said << file.text.section('\n', 0, 0);
    if (file.expect == TExpect::Opens) ++opens;
  }
  const QStringList scratch = ScratchFiles();
  // The new window's boxes go to the fixture's record, which keeps their texts.
  messages_.clear();
  MakeWindow(arguments);
  EXPECT_EQ(FirstLines(messages_), said);
  EXPECT_EQ(window_->Children().size(), opens);
  for (TMDIChild* child : window_->Children()) EXPECT_TRUE(child->Document().Ready);
  for (TMDIChild* child : window_->Children()) child->CloseWithoutAsking();
  Settle();
  EXPECT_EQ(ScratchFiles(), scratch);
}

// A name that is not UTF-8 reaches the editor with its bad bytes replaced, so no such file can be found; the
// editor says why instead of doing nothing.
TEST_F(BadAudioEditorTest, ANameThatIsNotUtf8IsExplainedThroughEveryDoor) {
  const std::string raw = (Root() + "/audio/").toStdString() + "caf\xe9 \xff.wav";
  fs::copy_file(tone_.toStdString(), raw);
  const QString decoded = QFile::decodeName(QByteArray::fromStdString(raw));
  ASSERT_FALSE(QFileInfo::exists(decoded)) << "this system's file names are not UTF-8";
  const QString expected = "The name of the file " + decoded +
                           " is not valid UTF-8 text, so the file can not be opened. Rename the file and "
                           "open it again.";
  // The drop carries the name's bytes percent-encoded, as a file manager sends them.
  const QUrl dropped = QUrl::fromEncoded("file://" + QByteArray::fromStdString(raw).toPercentEncoding("/"));
  ASSERT_TRUE(dropped.isLocalFile());

  prompts_->openFiles = [&decoded] { return QStringList{decoded}; };
  Act("OpenAction").trigger();
  Settle();
  window_->DropUrls({dropped});
  Settle();
  messages_.clear();
  MakeWindow({decoded});
  RecordBoxes();
  ASSERT_EQ(boxes_.size(), 2u);
  for (const TShownBox& box : boxes_) {
    EXPECT_EQ(box.caption, "showError");
    EXPECT_EQ(box.text, expected);
  }
  EXPECT_EQ(messages_, QStringList{expected});
  EXPECT_TRUE(window_->Children().isEmpty());
}

}  // namespace
}  // namespace sonvale
