// The tags on the way to the file: the "Tags..." button of the writer's settings dialog in Save As opens the
// document's tags; what OK there changes is one undoable change the saved file carries, Cancel leaves the
// tags as they were and the save goes on. Save Selected writes a part and offers no tags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "audiofiles.h"
#include "mainwindowfixture.h"
#include "tags/tagreader.h"
#include "ui/common/threadhandover.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "ui/dialogs/encoders/tagsbutton.h"
#include "ui/dialogs/encoders/mpegsettings.h"
#include "ui/dialogs/encoders/writerdialog.h"
#include "ui/dialogs/encoders/writerdialogs.h"
#include "ui/dialogs/shell/tagsdialog.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

// Answers the save flow's dialogs as each is shown: the writer's settings dialog through `onWriter` (with
// its Tags and OK buttons), the Tags dialog through `onTags`. Whatever an answer leaves open is rejected,
// so that a test that fails half-way does not hang.
class TSaveFlowAnswers : public QObject {
 public:
  std::function<void(TTagsButton& tags, QPushButton& ok)> onWriter;
  std::function<void(TTagsDialog&)> onTags;
  QStringList shown;  // the class names of the dialogs answered, in order

  TSaveFlowAnswers() { qApp->installEventFilter(this); }
  ~TSaveFlowAnswers() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    HandOverAcquire(event);  // this filter reads the worker's posted events before their receiver does
    if (event->type() != QEvent::Show) return QObject::eventFilter(watched, event);
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr) return QObject::eventFilter(watched, event);
    if (auto* tags = qobject_cast<TTagsDialog*>(dialog)) {
      Answer(dialog, [this, tags] {
        if (onTags) onTags(*tags);
      });
    } else if (auto* writer = qobject_cast<TWriterDialog*>(dialog)) {
      Answer(dialog, [this, writer] { onWriter(*writer->TagsButton(), *writer->OkButton()); });
    } else if (auto* pcm = qobject_cast<TPcmSettingsDialog*>(dialog)) {
      Answer(dialog, [this, pcm] { onWriter(*pcm->TagsButton(), *pcm->OkButton()); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Answer(QDialog* dialog, std::function<void()> answer) {
    shown << dialog->metaObject()->className();
    QMetaObject::invokeMethod(
        dialog,
        [dialog, answer = std::move(answer)] {
          answer();
          if (dialog->isVisible()) dialog->reject();
        },
        Qt::QueuedConnection);
  }
};

struct TSaveCase {
  const char* source;  // made by another program, with "Old Title" and "Quill" as the artist
  const char* target;  // the name saved as; its extension picks the type
  const char* dialog;  // the settings dialog that offers the tags
};

class SaveAsTagsTest : public MainWindowTest {
 protected:
  // A tagged one-second file: FLAC from FFmpeg, MP3 from LAME, WAV from SoX with the tags added by FFmpeg.
  QString MakeSource(const QString& name) {
    const std::string path = (Root() + "/audio/" + name).toStdString();
    const std::string tags = "-metadata title='Old Title' -metadata artist=Quill";
    bool made = false;
    if (name.endsWith(".flac")) {
      made = testing::Ffmpeg(path, "sine=f=440:d=1:sample_rate=44100", "-c:a flac " + tags);
    } else if (name.endsWith(".mp3")) {
      const std::string plain = path + ".in.wav";
      made = testing::RunQuietly("sox -n -r 44100 -c 2 -b 16 '" + plain + "' synth 1 sine 440") &&
             testing::RunQuietly("lame --quiet -b 128 --tt 'Old Title' --ta Quill '" + plain + "' '" + path +
                                 "'");
    } else {
      const std::string plain = path + ".in.wav";
      made = testing::RunQuietly("sox -n -r 48000 -c 1 -b 24 '" + plain + "' synth 1 sine 330") &&
             testing::RunQuietly("ffmpeg -nostdin -y -i '" + plain + "' -c copy " + tags + " '" + path + "'");
    }
    EXPECT_TRUE(made) << path;
    return QString::fromStdString(path);
  }

  TMDIChild& Open(const QString& file) {
    TMDIChild* child = window_->OpenDocument(file);
    EXPECT_NE(child, nullptr);
    Settle();
    return *child;
  }

  // Save As `name` in the out folder, with the save dialog's type picked by the name's extension.
  QString SaveAs(const QString& name) {
    const QString target = Root() + "/out/" + name;
    QDir().mkpath(Root() + "/out");
    prompts_->saveName = [target](const QStringList& filters, int& filterIndex) {
      for (int i = 0; i < filters.size(); ++i)
        if (filters[i].contains("*." + QFileInfo(target).suffix())) filterIndex = i + 1;
      return target;
    };
    Act("SaveAsAction").trigger();
    Settle();
    return target;
  }

  // Closes the document window without saving.
  void CloseWithoutSaving(TMDIChild& child) {
    answers_ = {TSaveAnswer::No};
    child.close();
    Settle();
  }

  TSaveFlowAnswers flow_;
};

const TSaveCase kCases[] = {
    {"lame.mp3", "retitled.flac", "sonvale::Tflacsettings"},
    {"ffmpeg.flac", "retitled.mp3", "sonvale::Tmpegsettings"},
    {"sox.wav", "retitled.wav", "sonvale::TPcmSettingsDialog"},
    {"ffmpeg.flac", "retitled.ogg", "sonvale::Toggsettings"},
};

TEST_F(SaveAsTagsTest, TagsChangedInTheSaveFlowAreSavedAsOneUndoableChange) {
  for (const TSaveCase& c : kCases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
    TMDIChild& child = Open(MakeSource(c.source));
    Twavefile& document = child.Document();
    const TMetadata before = document.Metadata();
    ASSERT_EQ(before.Value("TITLE"), "Old Title");
    flow_.shown.clear();
    bool offered = false;
    flow_.onWriter = [&](TTagsButton& tags, QPushButton& ok) {
      offered = tags.isVisible();
      tags.click();
      ok.click();
    };
    flow_.onTags = [&](TTagsDialog& dialog) {
      // The dialog shows the document's tags, under the name the file is being saved as.
      EXPECT_EQ(dialog.Field("TITLE")->text(), "Old Title");
      EXPECT_TRUE(dialog.windowTitle().contains(c.target)) << dialog.windowTitle().toStdString();
      dialog.Field("TITLE")->setText("New Title");
      dialog.OkButton()->click();
    };
    const QString saved = SaveAs(c.target);

    EXPECT_TRUE(offered);
    EXPECT_EQ(flow_.shown, (QStringList{c.dialog, "sonvale::TTagsDialog"}));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("\n").toStdString();
    const std::optional<TMetadata> read = ReadMetadata(saved.toStdString());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Value("TITLE"), "New Title");
    EXPECT_EQ(read->Value("ARTIST"), "Quill");
    // FFmpeg, reading the file on its own, sees the new title too.
    const std::string probe = testing::CommandOutput(
        "ffprobe -v quiet -show_entries format_tags=title:stream_tags=title -of compact '" +
        saved.toStdString() + "'");
    EXPECT_NE(probe.find("New Title"), std::string::npos) << probe;

    // The document is saved under its new name, with the change as its last undo step.
    EXPECT_EQ(document.FileName, saved.toStdString());
    EXPECT_FALSE(document.Modified);
    EXPECT_EQ(document.Metadata().Value("TITLE"), "New Title");
    EXPECT_EQ(document.UndoOperation(), TUndoOperation::EditTags);
    EXPECT_EQ(Act("UndoAction").text(), "&Undo Edit Tags");
    Act("UndoAction").trigger();
    Settle();
    EXPECT_EQ(document.Metadata(), before);
    EXPECT_TRUE(document.Modified);
    CloseWithoutSaving(child);
  }
}

TEST_F(SaveAsTagsTest, CancelInTheTagsDialogKeepsTheTagsAndTheSaveGoesOn) {
  TMDIChild& child = Open(MakeSource("ffmpeg.flac"));
  Twavefile& document = child.Document();
  const TMetadata before = document.Metadata();
  flow_.onWriter = [](TTagsButton& tags, QPushButton& ok) {
    tags.click();
    ok.click();
  };
  flow_.onTags = [](TTagsDialog& dialog) {
    dialog.Field("TITLE")->setText("Not This");
    dialog.CancelButton()->click();
  };
  const QString saved = SaveAs("kept.mp3");

  EXPECT_EQ(flow_.shown, (QStringList{"sonvale::Tmpegsettings", "sonvale::TTagsDialog"}));
  const std::optional<TMetadata> read = ReadMetadata(saved.toStdString());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Value("TITLE"), "Old Title");
  EXPECT_EQ(read->Value("ARTIST"), "Quill");
  EXPECT_EQ(document.Metadata(), before);
  EXPECT_EQ(document.FileName, saved.toStdString());
  EXPECT_FALSE(document.Modified);
  EXPECT_EQ(document.UndoStack().Count(), 0);
}

TEST_F(SaveAsTagsTest, OnlySaveAsOffersTheTags) {
  TMDIChild& child = Open(MakeSource("sox.wav"));
  // Save Selected writes a part of the document: its settings dialog has no Tags button.
  bool hidden = false;
  flow_.onWriter = [&](TTagsButton& tags, QPushButton& ok) {
    hidden = tags.isHidden();
    ok.click();
  };
  prompts_->saveName = [this](const QStringList&, int& filterIndex) {
    filterIndex = 1;  // WAV
    return Root() + "/audio/part.wav";
  };
  child.View().SetSelectionNotify(true, 0, 4799);
  Act("SaveSelectedAction").trigger();
  Settle();
  EXPECT_EQ(flow_.shown, QStringList{"sonvale::TPcmSettingsDialog"});
  EXPECT_TRUE(hidden);
  EXPECT_EQ(FramesIn(Root() + "/audio/part.wav"), 4800);

  // A Save As shows it; after it, the dialogs are back to none.
  flow_.onWriter = [](TTagsButton& tags, QPushButton& ok) {
    EXPECT_TRUE(tags.isVisible());
    ok.click();
  };
  SaveAs("whole.mp3");
  EXPECT_TRUE(window_->Host().PcmSettingsDialog().TagsButton()->isHidden());
  EXPECT_TRUE(window_->Host().WriterDialogs().Mpeg().TagsButton()->isHidden());
  EXPECT_FALSE(window_->Host().WriterDialogs().TagsReview());
}

}  // namespace
}  // namespace sonvale
