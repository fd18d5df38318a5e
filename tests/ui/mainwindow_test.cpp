// The main window with real document windows: opening through the Open command's path, the title and status
// panels, a mouse selection, Cut and Undo through the actions, Save As WAV, and the save question at closing
// (answered through the window's seam), for one window and for the whole shut-down.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <string>
#include <vector>

#include <sndfile.h>

#include "ui/mainwindow/mainwindow.h"
#include "mainwindowfixture.h"
#include "ui/document/mdichild.h"
#include "modalanswerer.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "audio/player.h"
#include "ui/host/qthost.h"
#include "settingsfixture.h"
#include "engine/tempfiles.h"
#include "engine/utime.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

TEST_F(MainWindowTest, OpeningAFileShowsItInADocumentWindowWithTitleStatusAndCommands) {
  EXPECT_EQ(window_->windowTitle(), "Sonvale Audio Editor");
  EXPECT_FALSE(Act("SaveAsAction").isEnabled());
  EXPECT_FALSE(Act("PlayAction").isEnabled());

  window_->OpenFiles({tone_});
  TMDIChild* child = window_->ActiveChild();
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->Document().Ready);
  EXPECT_EQ(child->Document().Length, kFrames);
  EXPECT_EQ(child->windowTitle(), "tone.wav");
  EXPECT_EQ(window_->windowTitle(), "tone.wav - Sonvale Audio Editor");
  EXPECT_EQ(child->Panel(0).text(), " Format: 48000 Hz, 2 Ch.");
  EXPECT_EQ(child->Panel(2).text(), "Max. Amplitude: -1.94 dB");  // 0.8 full scale
  EXPECT_EQ(child->Panel(3).text(), "Duration: 00:00:01.000");
  EXPECT_TRUE(child->Panel(4).text().startsWith("Data Size: ")) << child->Panel(4).text().toStdString();
  // The panels sit side by side at their own widths, also in a window too narrow for them all.
  child->resize(400, 300);
  QApplication::processEvents();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(child->Panel(i).geometry().right() + 1, child->Panel(i + 1).x()) << i;
    EXPECT_GE(child->Panel(i).width(), 150) << i;
  }
  // One box per channel, both checked, beside their lanes.
  EXPECT_TRUE(child->ChannelBox(0).isVisibleTo(child));
  EXPECT_TRUE(child->ChannelBox(1).isVisibleTo(child));
  EXPECT_FALSE(child->ChannelBox(2).isVisibleTo(child));
  EXPECT_TRUE(child->ChannelBox(0).isChecked() && child->ChannelBox(1).isChecked());
  EXPECT_LT(child->ChannelBox(0).y(), child->ChannelBox(1).y());
  EXPECT_EQ(window_->RecentFiles().Items(), QStringList{tone_});

  // Loaded, unmodified, nothing selected, nothing to undo or paste.
  EXPECT_TRUE(Act("SaveAsAction").isEnabled());
  EXPECT_TRUE(Act("PlayAction").isEnabled());
  EXPECT_TRUE(Act("SelectAllAction").isEnabled());
  for (const char* name : {"SaveAction", "CutAction", "CopyAction", "DeleteAction", "UndoAction",
                           "RedoAction", "PasteAction", "StopAction", "PauseAction"})
    EXPECT_FALSE(Act(name).isEnabled()) << name;

  // The same file again brings its window forward; a missing file does nothing and says nothing.
  EXPECT_EQ(window_->OpenDocument(tone_), child);
  EXPECT_EQ(window_->OpenDocument(Root() + "/audio/missing.wav"), nullptr);
  EXPECT_EQ(window_->Children().size(), 1);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

TEST_F(MainWindowTest, AMouseSelectionThenCutAndUndoThroughTheActions) {
  TMDIChild* child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->Document().Ready);
  TWaveView& view = child->View();
  const int y = view.height() / 2;
  const int x0 = view.ScaleWidth() + 40;
  const int x1 = x0 + 120;
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(x0, y));
  QTest::mouseMove(&view, QPoint(x0 + 60, y));
  QTest::mouseMove(&view, QPoint(x1, y));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(x1, y));
  ASSERT_TRUE(view.HasSelection());
  const int64_t start = view.SelStart();
  const int64_t end = view.SelEnd();
  ASSERT_LT(start, end);
  EXPECT_TRUE(Act("CutAction").isEnabled());
  EXPECT_TRUE(Act("CopyAction").isEnabled());
  // Milliseconds mode: the selection fields show the times of the selection's ends.
  EXPECT_EQ(window_->SelStartField().text().toStdString(), MsToTimeText(view.SamplesToMs(start)));
  EXPECT_EQ(window_->SelStopField().text().toStdString(), MsToTimeText(view.SamplesToMs(end)));

  EXPECT_TRUE(Act("DeleteAction").isEnabled());
  const auto* selectionBox = window_->findChild<QCheckBox*>("sel");
  ASSERT_NE(selectionBox, nullptr);
  EXPECT_TRUE(selectionBox->isChecked());

  Act("CutAction").trigger();
  EXPECT_EQ(child->Document().Length, kFrames - (end - start + 1));
  EXPECT_FALSE(view.HasSelection());
  EXPECT_FALSE(selectionBox->isChecked());
  EXPECT_TRUE(child->Document().Modified);
  EXPECT_EQ(view.CursorPos(), start);
  EXPECT_TRUE(Act("UndoAction").isEnabled());
  EXPECT_TRUE(Act("SaveAction").isEnabled());
  EXPECT_TRUE(Act("PasteAction").isEnabled());  // the cut audio is on the clipboard

  Act("UndoAction").trigger();
  EXPECT_EQ(child->Document().Length, kFrames);
  EXPECT_TRUE(Act("RedoAction").isEnabled());
  EXPECT_FALSE(Act("UndoAction").isEnabled());

  // Select All, then Paste inserts the clipboard at the cursor.
  Act("SelectAllAction").trigger();
  EXPECT_TRUE(view.HasSelection());
  EXPECT_EQ(view.SelEnd(), kFrames - 1);
  Act("PasteAction").trigger();
  EXPECT_EQ(child->Document().Length, kFrames + (end - start + 1));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

TEST_F(MainWindowTest, SaveAsWavAddsTheExtensionAndRetitlesTheWindow) {
  TMDIChild* child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  child->View().SetSelectionNotify(true, 0, 999);
  Act("DeleteAction").trigger();
  ASSERT_EQ(child->Document().Length, kFrames - 1000);

  const QStringList filters = window_->SaveFilters();
  const int wav = static_cast<int>(filters.indexOf(QRegularExpression(R"(.*\(\*\.wav\))"))) + 1;
  ASSERT_GT(wav, 0) << filters.join(";").toStdString();
  QDir().mkpath(Root() + "/out");
  AcceptWavSettings();
  ASSERT_TRUE(window_->SaveAsTo(*child, Root() + "/out/song", wav));
  const QString saved = Root() + "/out/song.wav";
  EXPECT_EQ(FramesIn(saved), kFrames - 1000);
  EXPECT_EQ(window_->windowTitle(), "song.wav - Sonvale Audio Editor");
  EXPECT_EQ(child->windowTitle(), "song.wav");
  EXPECT_FALSE(child->Document().Modified);
  EXPECT_FALSE(Act("SaveAction").isEnabled());

  // Saving over it again asks first; No leaves the file and the title alone.
  QString asked;
  prompts_->overwrite = [&](const QString& text) {
    asked = text;
    return false;
  };
  EXPECT_FALSE(window_->SaveAsTo(*child, Root() + "/out/song.wav", wav));
  EXPECT_EQ(asked, "This file " + saved + " already exists. Overwrite?");
  EXPECT_EQ(FramesIn(saved), kFrames - 1000);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

// The name typed into the save dialog decides the format when its extension is one a writer knows, whatever
// type the dialog still shows, and the dialog opens on that type next time; an unknown extension is refused.
TEST_F(MainWindowTest, ATypedExtensionPicksTheFormatAndAnUnknownOneIsRefused) {
  struct Case {
    const char* typed;
    const char* filter;  // the type the dialog shows, by its writer's extension
    const char* saved;   // the file written, or nullptr when refused
    int format;          // its container (SF_FORMAT_TYPEMASK)
    const char* next;    // the type the dialog shows next time
  };
  const Case cases[] = {
      {"take.flac", "wav", "take.flac", SF_FORMAT_FLAC, "flac"},
      {"take.wav", "flac", "take.wav", SF_FORMAT_WAV, "wav"},
      {"take", "flac", "take.flac", SF_FORMAT_FLAC, "flac"},
      {"take", "wav", "take.wav", SF_FORMAT_WAV, "wav"},
      {"take.xyz", "wav", nullptr, 0, "wav"},
  };
  const QStringList filters = window_->SaveFilters();
  auto indexOf = [&](const char* extension) {
    return static_cast<int>(filters.indexOf(QRegularExpression(QString(R"(.*\(\*\.%1\))").arg(extension)))) +
           1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " with the " + c.filter + " type");
    TMDIChild* child = window_->OpenDocument(tone_);
    ASSERT_NE(child, nullptr);
    Settle();
    const QString folder = Root() + "/out-" + QString::number(&c - cases);
    QDir().mkpath(folder);
    messages_.clear();
    const int filter = indexOf(c.filter);
    ASSERT_GT(filter, 0) << filters.join(";").toStdString();
    {
      TModalAnswerer writerOptions(TModalAnswerer::TAnswer::Accept);
      EXPECT_EQ(window_->SaveAsTo(*child, folder + "/" + c.typed, filter), c.saved != nullptr);
    }
    const QStringList written = QDir(folder).entryList(QDir::Files);
    if (c.saved != nullptr) {
      EXPECT_EQ(written, QStringList{c.saved});
      SF_INFO info{};
      SNDFILE* file = sf_open((folder + "/" + c.saved).toUtf8().constData(), SFM_READ, &info);
      ASSERT_NE(file, nullptr);
      sf_close(file);
      EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.format);
      EXPECT_EQ(info.frames, kFrames);
      EXPECT_EQ(child->windowTitle(), c.saved);
      EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
    } else {
      EXPECT_TRUE(written.isEmpty()) << written.join(", ").toStdString();
      EXPECT_EQ(child->windowTitle(), "tone.wav");
      ASSERT_EQ(messages_.size(), 1);
      EXPECT_EQ(messages_[0].toStdString(),
                "Can not save \"take.xyz\": \".xyz\" is not the extension of a file type this program "
                "writes. Choose a type from the list or type one of its extensions.");
    }
    // The next Save As dialog opens on the type that was used (unchanged after a refusal).
    int offered = -1;
    prompts_->saveName = [&](const QStringList&, int& filterIndex) {
      offered = filterIndex;
      return QString();
    };
    Act("SaveAsAction").trigger();
    EXPECT_EQ(offered, c.saved != nullptr ? indexOf(c.next) : filter);
    answers_ = {TSaveAnswer::No};
    Act("CloseAction").trigger();
    Settle();
  }
}

// Select All reaches the last frame in either scale mode, even where the selection fields' milliseconds
// round short of it, so Select All, Delete leaves an empty document, whose status bar shows no data and no
// level.
TEST_F(MainWindowTest, SelectAllDeleteLeavesAnEmptyDocumentThatShowsNoDataAndNoLevel) {
  // 48025 frames: the last one, 1000.5 ms in, reads back from a time field as frame 48000.
  constexpr int64_t kOddFrames = 48025;
  const QString file = Root() + "/audio/odd.wav";
  {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.toUtf8().constData(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    const std::vector<float> samples(static_cast<size_t>(kOddFrames * 2), 0.25f);
    ASSERT_EQ(sf_writef_float(out, samples.data(), kOddFrames), kOddFrames);
    sf_close(out);
  }
  for (const char* scale : {"MsScalesAction", "SmplScalesAction"}) {
    SCOPED_TRACE(scale);
    Act(scale).trigger();
    TMDIChild* child = window_->OpenDocument(file);
    ASSERT_NE(child, nullptr);
    Settle();
    ASSERT_EQ(child->Document().Length, kOddFrames);
    Act("SelectAllAction").trigger();
    EXPECT_EQ(child->View().SelStart(), 0);
    EXPECT_EQ(child->View().SelEnd(), kOddFrames - 1);
    Act("DeleteAction").trigger();
    Settle();
    EXPECT_EQ(child->Document().Length, 0);
    EXPECT_EQ(child->Panel(4).text(), "Data Size: 0 bytes");
    EXPECT_EQ(child->Panel(2).text(), "Max. Amplitude: none");
    // Undo brings the audio and its level back.
    Act("UndoAction").trigger();
    Settle();
    EXPECT_EQ(child->Document().Length, kOddFrames);
    EXPECT_EQ(child->Panel(2).text(), "Max. Amplitude: -12 dB");
    answers_ = {TSaveAnswer::No};
    Act("CloseAction").trigger();
    Settle();
  }
}

TEST_F(MainWindowTest, ClosingAModifiedDocumentAsksAndCancelKeepsItOpen) {
  TMDIChild* child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  const QPointer<TMDIChild> watch(child);

  // Unmodified: closes without a question.
  Act("CloseAction").trigger();
  Settle();
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(window_->windowTitle(), "Sonvale Audio Editor");
  EXPECT_FALSE(Act("SaveAsAction").isEnabled());

  child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  const QPointer<TMDIChild> again(child);
  child->View().SetSelectionNotify(true, 0, 99);
  Act("DeleteAction").trigger();
  answers_ = {TSaveAnswer::Cancel, TSaveAnswer::No};
  Act("CloseAction").trigger();
  Settle();
  ASSERT_FALSE(again.isNull());
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0].text, "Would you like to save changes to \"tone.wav\"?");
  EXPECT_FALSE(questions_[0].offerNoToAll);

  Act("CloseAction").trigger();
  Settle();
  EXPECT_TRUE(again.isNull());
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_EQ(FramesIn(tone_), kFrames);  // No: the file is untouched
}

// Undo back to the version on disk makes the document unchanged again: Save is off and closing asks nothing;
// redo makes it changed again.
TEST_F(MainWindowTest, UndoBackToTheOpenedVersionClosesWithoutAsking) {
  TMDIChild* child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  Settle();
  const QPointer<TMDIChild> watch(child);
  child->View().SetSelectionNotify(true, 0, 99);
  Act("DeleteAction").trigger();
  Settle();
  EXPECT_TRUE(Act("SaveAction").isEnabled());
  Act("UndoAction").trigger();
  Settle();
  EXPECT_FALSE(child->Document().Modified);
  EXPECT_FALSE(Act("SaveAction").isEnabled());
  Act("RedoAction").trigger();
  Settle();
  EXPECT_TRUE(child->Document().Modified);
  EXPECT_TRUE(Act("SaveAction").isEnabled());
  Act("UndoAction").trigger();
  Settle();
  Act("CloseAction").trigger();
  Settle();
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(questions_.empty());
}

TEST_F(MainWindowTest, YesSavesBeforeClosingAndAnUnfinishedSaveKeepsTheWindow) {
  const struct {
    const char* name;
    bool acceptSettings;  // OK in the WAV settings dialog; Cancel otherwise
    bool closes;
    int64_t framesOnDisk;
  } cases[] = {
      {"the save goes through: saved under its own name, then closed", true, true, 500},
      {"the save is cancelled: nothing saved, the window and its changes stay", false, false, 48000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTone(tone_);
    TMDIChild* child = window_->OpenDocument(tone_);
    ASSERT_NE(child, nullptr);
    const QPointer<TMDIChild> watch(child);
    child->View().SetSelectionNotify(true, 0, 47999 - 500);
    Act("DeleteAction").trigger();
    answers_ = {TSaveAnswer::Yes};
    if (c.acceptSettings) {
      AcceptWavSettings();
    } else {
      QTimer::singleShot(0, [this] { window_->Host().PcmSettingsDialog().reject(); });
    }
    Act("CloseAction").trigger();
    Settle();
    EXPECT_EQ(watch.isNull(), c.closes);
    EXPECT_EQ(FramesIn(tone_), c.framesOnDisk);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
    if (!watch.isNull()) {
      EXPECT_TRUE(child->Document().Modified);
      EXPECT_EQ(child->Document().Length, 500);
      child->CloseWithoutAsking();
      Settle();
    }
  }
}

TEST_F(MainWindowTest, ShutDownAsksEveryModifiedDocumentOffersNoToAllAndStoresTheSettings) {
  const QString second = Root() + "/audio/second.wav";
  WriteTone(second);
  for (const QString& file : {tone_, second}) {
    TMDIChild* child = window_->OpenDocument(file);
    ASSERT_NE(child, nullptr);
    child->View().SetSelectionNotify(true, 0, 9);
    Act("DeleteAction").trigger();
  }
  ASSERT_EQ(window_->Children().size(), 2);

  // Cancel on the first question keeps everything open.
  answers_ = {TSaveAnswer::Cancel};
  EXPECT_FALSE(window_->close());
  EXPECT_EQ(window_->Children().size(), 2);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(questions_[0].offerNoToAll);

  // No to All on the first: the second is not asked, and everything closes.
  questions_.clear();
  answers_ = {TSaveAnswer::NoToAll};
  EXPECT_TRUE(window_->close());
  Settle();
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(window_->Children().isEmpty());
  EXPECT_EQ(Stored("width").toInt(), window_->width());
  EXPECT_EQ(Stored("mrucount").toInt(), 2);
  EXPECT_EQ(Stored("mruitem0").toString(), second);
  EXPECT_EQ(FramesIn(tone_), kFrames);
  EXPECT_EQ(FramesIn(second), kFrames);
}

TEST_F(MainWindowTest, AFileThatDoesNotLoadClosesItsWindowAfterTheLoadsReport) {
  const QString bad = Root() + "/audio/bad.wav";
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  const QPointer<TMDIChild> child(window_->OpenDocument(bad));
  ASSERT_FALSE(child.isNull());
  EXPECT_FALSE(child->Document().Ready);
  EXPECT_EQ(messages_.size(), 1) << messages_.join("; ").toStdString();
  Settle();
  EXPECT_TRUE(child.isNull());
  EXPECT_TRUE(questions_.empty());
  EXPECT_TRUE(window_->RecentFiles().IsEmpty());
  EXPECT_EQ(window_->windowTitle(), "Sonvale Audio Editor");
  EXPECT_FALSE(Act("SaveAsAction").isEnabled());
}

}  // namespace
}  // namespace sonvale
