// The editor on full disks: with the scratch folder or the save target on a small file system that fills up,
// opening, effects, converted pastes, edits, undo and saves fail with a clear message; the document, its undo
// history, the user's file and the scratch folder stay as they were, and once there is room again everything
// works and the audio can be saved elsewhere.
#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/instancefolder.h"
#include "mainwindowfixture.h"
#include "audio/player.h"
#include "smalldisk.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

using testing::TSmallDisk;
namespace fs = std::filesystem;

const QString kDiskText = "Can not write data to the disk!";

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<float> Samples(const Twavefile& document) {
  std::vector<float> samples(static_cast<size_t>(document.Length * document.Channels));
  document.Store()->ReadAt(kAllChannels, samples.data(), document.Length, 0);
  return samples;
}

// A file's samples as floats, read with libsndfile.
std::vector<float> FileSamples(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

// What a failed command must leave as it was.
struct TDocumentState {
  int64_t length;
  int32_t rate;
  std::vector<float> samples;
  bool modified;
  int64_t undoSteps;
  int64_t redoSteps;
  std::string name;

  explicit TDocumentState(const Twavefile& document)
      : length(document.Length),
        rate(document.SampleRate),
        samples(Samples(document)),
        modified(document.Modified),
        undoSteps(const_cast<Twavefile&>(document).UndoStack().Count()),
        redoSteps(const_cast<Twavefile&>(document).RedoStack().Count()),
        name(document.FileName) {}
  bool operator==(const TDocumentState&) const = default;
};

class DiskFullEditorTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The program's own scratch folder, as the editor makes it at start, on the small disk.
    instance_.emplace(disk_.Path());
  }
  void TearDown() override {
    disk_.Free();
    MainWindowTest::TearDown();
    instance_.reset();
  }

  // The files of the instance's scratch folder, apart from its lock and journal.
  QStringList ScratchFiles() const {
    QStringList names;
    for (const auto& entry : fs::directory_iterator(instance_->Path())) {
      const std::string name = entry.path().filename();
      if (name != TInstanceFolder::kLockName && name != TInstanceFolder::kJournalName)
        names << QString::fromStdString(name);
    }
    names.sort();
    return names;
  }

  TMDIChild& Open(const QString& file) {
    TMDIChild* child = window_->OpenDocument(file);
    EXPECT_NE(child, nullptr);
    Settle();
    return *child;
  }

  static void Activate(TMDIChild& child) {
    child.mdiArea()->setActiveSubWindow(&child);
    Settle();
  }

  // The warning that unsaved changes are no longer protected against a crash, and the news that they are
  // protected again.
  static bool IsProtectionLost(const QString& message) {
    return message.startsWith("Unsaved changes to ") && message.contains(" are no longer protected ");
  }
  static QString ProtectedAgain(const Twavefile& document) {
    return "Unsaved changes to " + QString::fromStdString(document.FileName) +
           " are protected against a crash again.";
  }

  // The system's words for a write that does not fit.
  QString SystemFullText() const {
    return QString::fromUtf8(std::strerror(disk_.SharedSpace() ? ENOSPC : EFBIG));
  }

  TSmallDisk disk_;
  std::optional<TInstanceFolder> instance_;
};

TEST_F(DiskFullEditorTest, OpeningOntoAFullScratchDiskSaysWhyAndClosesTheWindow) {
  SCOPED_TRACE(disk_.Kind());
  const QByteArray original = Bytes(tone_);
  const QStringList before = ScratchFiles();
  // Full from the start, and full a third of the way into the decoded audio (384 KB).
  for (const size_t freeBytes : {size_t{0}, size_t{128 << 10}}) {
    SCOPED_TRACE(freeBytes);
    messages_.clear();
    disk_.Fill(freeBytes);
    window_->OpenDocument(tone_);
    Settle();
    disk_.Free();
    EXPECT_EQ(messages_, QStringList{SystemFullText()});
    EXPECT_TRUE(window_->Children().isEmpty());
    EXPECT_TRUE(window_->RecentFiles().IsEmpty());
    EXPECT_EQ(ScratchFiles(), before);
    EXPECT_EQ(Bytes(tone_), original);
  }
  messages_.clear();
  TMDIChild& child = Open(tone_);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(child.Document().Length, kFrames);
}

TEST_F(DiskFullEditorTest, CommandsOnAFullScratchDiskChangeNothingAndUndoStillWorks) {
  SCOPED_TRACE(disk_.Kind());
  // A clipboard at another rate, so that pasting it converts.
  const QString other = Root() + "/audio/other.wav";
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(other.toUtf8().constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    sf_writef_float(file, samples.data(), 44100);
    sf_close(file);
  }
  TMDIChild& source = Open(other);
  source.View().SetSelectionNotify(true, 0, 22049);
  Act("CopyAction").trigger();
  Settle();
  ASSERT_TRUE(Twavefile::ClipboardStore);

  // The document: one edit in its history, then saved.
  TMDIChild& child = Open(tone_);
  Twavefile& doc = child.Document();
  child.View().SetSelectionNotify(true, 0, 99);
  Act("DeleteAction").trigger();
  Settle();
  AcceptWavSettings();
  Act("SaveAction").trigger();
  Settle();
  ASSERT_FALSE(doc.Modified);
  ASSERT_EQ(doc.UndoStack().Count(), 1);
  const QByteArray saved = Bytes(tone_);
  const TDocumentState kept(doc);
  const QStringList before = ScratchFiles();

  struct Command {
    const char* action;
    const char* writes;
    bool selects;  // runs on a selection rather than the whole document
  };
  const Command commands[] = {
      {"InvertAction", "the effect's output", false},   {"PasteAction", "the converted clipboard", false},
      {"PasteMixAction", "the mixed clipboard", false},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.action);
    SCOPED_TRACE(command.writes);
    if (command.selects)
      child.View().SetSelectionNotify(true, 1000, 1999);
    else
      child.View().SetSelectionNotify(false, 0, 0);
    child.View().SetCursorPos(500);
    messages_.clear();
    disk_.Fill(0);
    Act(command.action).trigger();
    Settle();
    disk_.Free();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(kDiskText)) << messages_[0].toStdString();
    EXPECT_TRUE(kept == TDocumentState(doc));
    EXPECT_TRUE(doc.Ready);
    EXPECT_EQ(child.windowTitle(), "tone.wav");
    EXPECT_EQ(ScratchFiles(), before);
    EXPECT_EQ(Bytes(tone_), saved);
  }

  // Edits that write no samples need no room at all: the overview snapshots they rely on went to the disk
  // with the journal. The journal itself follows them only where the edit freed room for it (a version it
  // dropped from the redo stack takes its snapshot file along); where it cannot, the user is told so. Undo
  // with room again brings the document back, and the journal with it.
  for (const char* action : {"DeleteAction", "MuteAction"}) {
    SCOPED_TRACE(action);
    messages_.clear();
    child.View().SetSelectionNotify(true, 1000, 1999);
    disk_.Fill(0);
    Act(action).trigger();
    Settle();
    disk_.Free();
    ASSERT_LE(messages_.size(), 1) << messages_.join('\n').toStdString();
    for (const QString& message : messages_) EXPECT_TRUE(IsProtectionLost(message)) << message.toStdString();
    const qsizetype told = messages_.size();
    EXPECT_FALSE(kept.samples == Samples(doc));
    Act("UndoAction").trigger();
    Settle();
    EXPECT_TRUE(kept.samples == Samples(doc));
    EXPECT_EQ(doc.UndoStack().Count(), kept.undoSteps);
    // Protection that was lost is back, said once; nothing else is said.
    EXPECT_LE(messages_.size(), 2 * told);
    for (const QString& message : messages_.mid(told)) EXPECT_EQ(message, ProtectedAgain(doc));
  }

  // With room again: the history is intact and the document saves elsewhere.
  messages_.clear();
  child.View().SetSelectionNotify(false, 0, 0);
  for (int i = 0; i < 2; ++i) {
    Act("InvertAction").trigger();
    Settle();
  }
  ASSERT_EQ(doc.UndoStack().Count(), 3);
  // Undo needs no room at all, whether or not the newest version's overview has reached its snapshot file;
  // only the journal cannot follow, which is said once. Back at the saved version nothing is left to
  // protect, so nothing more is said.
  disk_.Fill(0);
  Act("UndoAction").trigger();
  Settle();
  EXPECT_TRUE(doc.Modified);
  EXPECT_FALSE(kept.samples == Samples(doc));
  ASSERT_EQ(messages_.size(), 1) << messages_.join('\n').toStdString();
  EXPECT_TRUE(IsProtectionLost(messages_[0])) << messages_[0].toStdString();
  Act("UndoAction").trigger();
  Settle();
  EXPECT_TRUE(kept.samples == Samples(doc));
  EXPECT_FALSE(doc.Modified);
  disk_.Free();
  Act("UndoAction").trigger();
  Settle();
  EXPECT_EQ(doc.Length, kFrames);
  EXPECT_EQ(messages_.size(), 1) << messages_.join('\n').toStdString();
}

TEST_F(DiskFullEditorTest, SavingOntoAFullDiskKeepsTheFileTheDocumentAndTheWindow) {
  SCOPED_TRACE(disk_.Kind());
  // The user's file lives on the small disk; the scratch folder fills with it.
  const QString song = QString::fromStdString(disk_.Path()) + "/song.wav";
  ASSERT_TRUE(QFile::copy(tone_, song));
  const QByteArray original = Bytes(song);
  TMDIChild& child = Open(song);
  Twavefile& doc = child.Document();
  child.View().SetSelectionNotify(true, 0, 99);
  Act("DeleteAction").trigger();
  Settle();
  const TDocumentState kept(doc);
  const QStringList scratch = ScratchFiles();
  const QString copy = QString::fromStdString(disk_.Path()) + "/copy.wav";
  prompts_->saveName = [&](const QStringList&, int& filterIndex) {
    filterIndex = 1;  // WAV
    return copy;
  };
  auto diskFiles = [this] {
    QStringList names;
    for (const auto& entry : fs::directory_iterator(disk_.Path()))
      if (entry.is_regular_file() && entry.path().filename() != ".ballast")
        names << QString::fromStdString(entry.path().filename());
    names.sort();
    return names;
  };

  struct Attempt {
    const char* action;
    size_t freeBytes;
    QString message;  // what it starts with
  };
  const Attempt attempts[] = {
      // no room for the header: the writer cannot make its file
      {"SaveAction", 0, "Could not create WAV file: " + song},
      // no room for the audio
      {"SaveAction", 64 << 10, kDiskText},
      {"SaveAsAction", 64 << 10, kDiskText},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.action);
    SCOPED_TRACE(attempt.freeBytes);
    messages_.clear();
    disk_.Fill(attempt.freeBytes);
    AcceptWavSettings();
    Act(attempt.action).trigger();
    Settle();
    disk_.Free();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(attempt.message)) << messages_[0].toStdString();
    EXPECT_EQ(Bytes(song), original);
    EXPECT_EQ(diskFiles(), QStringList{"song.wav"});
    EXPECT_TRUE(kept == TDocumentState(doc));
    EXPECT_EQ(child.windowTitle(), "*song.wav");  // still changed: nothing was saved
    EXPECT_EQ(ScratchFiles(), scratch);
  }

  // Closing with the disk still full: the save the close asks for fails, and the window stays.
  messages_.clear();
  answers_ = {TSaveAnswer::Yes};
  disk_.Fill(64 << 10);
  AcceptWavSettings();
  child.close();
  Settle();
  disk_.Free();
  ASSERT_EQ(window_->Children().size(), 1);
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(Bytes(song), original);
  EXPECT_TRUE(kept == TDocumentState(doc));

  // Saved to another folder, the audio reads back as the document holds it.
  const QString elsewhere = Root() + "/audio/elsewhere.wav";
  prompts_->saveName = [&](const QStringList&, int& filterIndex) {
    filterIndex = 1;
    return elsewhere;
  };
  messages_.clear();
  AcceptWavSettings();
  Act("SaveAsAction").trigger();
  Settle();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  EXPECT_FALSE(doc.Modified);
  EXPECT_EQ(child.windowTitle(), "elsewhere.wav");
  const std::vector<float> written = FileSamples(elsewhere);
  ASSERT_EQ(written.size(), kept.samples.size());
  for (size_t i = 0; i < written.size(); ++i) ASSERT_NEAR(written[i], kept.samples[i], 1.0f / 32768) << i;
  EXPECT_EQ(Bytes(song), original);
}

}  // namespace
}  // namespace sonvale
