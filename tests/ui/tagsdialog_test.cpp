// The tag editor: the dialog on its own (the boxes it fills, the cover it replaces, the field names it
// refuses) and the Edit Tags command on a real tagged file: OK is one undoable change that Save As writes
// into FLAC and MP3, Cancel and an unchanged OK change nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "audiofiles.h"
#include "ui/commands/commandlist.h"
#include "ui/dialogs/shell/coverbox.h"
#include "mainwindowfixture.h"
#include "tags/tagreader.h"
#include "ui/dialogs/shell/tagsdialog.h"
#include "tags/tagwriter.h"
#include "ui/dialogs/encoders/writerdialog.h"

namespace sonvale {
namespace {

std::vector<unsigned char> PngBytes(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// What a tagged file carries before the user edits it.
TMetadata Original() {
  TMetadata metadata;
  metadata.fields["TITLE"] = {"Old Title"};
  metadata.fields["ARTIST"] = {"Quill", "Ensemble"};  // two values, shown as one text
  metadata.fields["ALBUM"] = {"Hours"};
  metadata.fields["TRACKNUMBER"] = {"3"};
  metadata.fields["DATE"] = {"2021"};
  metadata.fields["COMMENT"] = {"first line\nsecond line"};
  metadata.fields["MOOD"] = {"calm"};
  metadata.pictures.push_back({4, "image/png", "back", PngBytes(20, 10, Qt::blue)});
  metadata.pictures.push_back({3, "image/png", "front", PngBytes(64, 64, Qt::red)});
  return metadata;
}

// The table's rows as "KEY=VALUE".
QStringList TableRows(const QTableWidget& table) {
  QStringList rows;
  for (int r = 0; r < table.rowCount(); ++r)
    rows << table.item(r, 0)->text() + "=" + table.item(r, 1)->text();
  return rows;
}

class TagsDialogTest : public TSettingsSandbox {
 protected:
  TTagsDialog dialog_;
};

TEST_F(TagsDialogTest, FillsTheBoxesTheCoverAndTheTableAndGivesBackWhatItWasGiven) {
  const TMetadata original = Original();
  dialog_.Load(original, "/music/song.flac");
  EXPECT_EQ(dialog_.windowTitle(), "Edit Tags - song.flac");
  EXPECT_EQ(dialog_.Field("TITLE")->text(), "Old Title");
  EXPECT_EQ(dialog_.Field("ARTIST")->text(), "Quill; Ensemble");
  EXPECT_EQ(dialog_.Field("TRACKNUMBER")->text(), "3");
  EXPECT_EQ(dialog_.Field("DATE")->text(), "2021");
  EXPECT_EQ(dialog_.Field("GENRE")->text(), "");
  EXPECT_EQ(dialog_.CommentBox()->toPlainText(), "first line\nsecond line");
  EXPECT_EQ(TableRows(*dialog_.Table()), QStringList({"MOOD=calm"}));
  // The front cover is the one shown, though it is not the first picture; the other one is kept.
  ASSERT_TRUE(dialog_.Cover()->Picture());
  EXPECT_EQ(dialog_.Cover()->Picture()->description, "front");
  EXPECT_FALSE(dialog_.Cover()->Preview()->pixmap().isNull());
  EXPECT_TRUE(dialog_.Cover()->Caption()->text().contains("64 \u00d7 64"))
      << dialog_.Cover()->Caption()->text().toStdString();
  // Nothing touched: the very same metadata, both artists included.
  EXPECT_EQ(dialog_.Edited(), original);

  // A second load starts from its own metadata, with no rows or cover left from the first.
  dialog_.Load(TMetadata{});
  EXPECT_EQ(dialog_.Table()->rowCount(), 0);
  EXPECT_EQ(dialog_.Field("TITLE")->text(), "");
  EXPECT_FALSE(dialog_.Cover()->Picture());
  EXPECT_EQ(dialog_.Cover()->Preview()->text(), "No cover");
  EXPECT_FALSE(dialog_.Cover()->RemoveButton()->isEnabled());
  EXPECT_EQ(dialog_.Edited(), TMetadata{});
}

TEST_F(TagsDialogTest, EditsBecomeSingleValuesAndEmptiedFieldsGo) {
  dialog_.Load(Original());
  dialog_.Field("TITLE")->setText("New Title");
  dialog_.Field("ALBUM")->clear();
  dialog_.Field("GENRE")->setText("Folk");
  dialog_.CommentBox()->setPlainText("one line");
  dialog_.Table()->item(0, 1)->setText("");  // MOOD emptied: removed
  const int row = dialog_.AddRow();
  dialog_.Table()->item(row, 0)->setText("studio note");
  dialog_.Table()->item(row, 1)->setText("take two");
  dialog_.AddRow();  // left empty: ignored
  ASSERT_EQ(dialog_.Problem(), "");
  const TMetadata edited = dialog_.Edited();
  TMetadata expected = Original();
  expected.fields["TITLE"] = {"New Title"};
  expected.fields.erase("ALBUM");
  expected.fields["GENRE"] = {"Folk"};
  expected.fields["COMMENT"] = {"one line"};
  expected.fields.erase("MOOD");
  expected.fields["STUDIO NOTE"] = {"take two"};
  EXPECT_EQ(edited.fields, expected.fields);
  EXPECT_EQ(edited.pictures, expected.pictures);

  // Removing the selected row drops its field.
  dialog_.Table()->selectRow(row);
  ASSERT_TRUE(dialog_.RemoveButton()->isEnabled());
  dialog_.RemoveButton()->click();
  EXPECT_FALSE(dialog_.Edited().fields.contains("STUDIO NOTE"));
}

TEST_F(TagsDialogTest, BadFieldNamesAreRefusedWithAMessageAndTheDialogStaysOpen) {
  struct Case {
    QString key;
    QString value;
    QString message;  // the shown message contains it
  };
  const Case cases[] = {
      {"", "orphan", "needs a field name"},
      {"A=B", "x", "may not contain \"=\""},
      {"M\u00d6\u00d6D", "x", "only the letters"},
      {"TAB\tKEY", "x", "only the letters"},
      {"~TILDE", "x", "only the letters"},
      {"mood", "x", "twice"},  // the loaded MOOD, in other letter case
      {"title", "x", "own box"},
  };
  for (const Case& c : cases) {
    dialog_.Load(Original());
    dialog_.show();
    const int row = dialog_.AddRow();
    dialog_.Table()->item(row, 0)->setText(c.key);
    dialog_.Table()->item(row, 1)->setText(c.value);
    dialog_.setResult(QDialog::Rejected);
    dialog_.OkButton()->click();
    EXPECT_TRUE(dialog_.isVisible()) << c.key.toStdString();
    EXPECT_EQ(dialog_.result(), QDialog::Rejected) << c.key.toStdString();
    EXPECT_TRUE(dialog_.Message()->isVisibleTo(&dialog_)) << c.key.toStdString();
    EXPECT_TRUE(dialog_.Message()->text().contains(c.message))
        << c.key.toStdString() << ": " << dialog_.Message()->text().toStdString();
    EXPECT_EQ(dialog_.Table()->currentRow(), row) << c.key.toStdString();
    // Fixing the name lets OK through, and the message goes.
    dialog_.Table()->item(row, 0)->setText("FIXED");
    dialog_.OkButton()->click();
    EXPECT_FALSE(dialog_.isVisible()) << c.key.toStdString();
    EXPECT_EQ(dialog_.result(), QDialog::Accepted) << c.key.toStdString();
    EXPECT_FALSE(dialog_.Message()->isVisibleTo(&dialog_));
  }
}

TEST_F(TagsDialogTest, AFieldNameReadFromTheFilePassesUnchanged) {
  // Formats such as ID3 and MP4 allow names Vorbis comments do not; such a field is not the user's fault.
  TMetadata metadata;
  metadata.fields["WM/ODD~NAME"] = {"kept"};
  dialog_.Load(metadata);
  EXPECT_EQ(dialog_.Problem(), "");
  EXPECT_EQ(dialog_.Edited(), metadata);
  dialog_.Table()->item(0, 0)->setText("NEW~NAME");
  EXPECT_NE(dialog_.Problem(), "");
}

TEST_F(TagsDialogTest, TheCoverIsReplacedFromAPictureFileByItsContentAndRemoved) {
  dialog_.Load(Original());
  TCoverBox& cover = *dialog_.Cover();
  // A PNG under a JPEG name: the type comes from the bytes.
  const QString png = Root() + "/cover.jpg";
  const std::vector<unsigned char> bytes = PngBytes(300, 200, Qt::green);
  WriteBytes(png,
             QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  const QString text = Root() + "/notes.png";
  WriteBytes(text, "not a picture at all");
  const QString fakeJpeg = Root() + "/broken.jpg";
  WriteBytes(fakeJpeg, QByteArray("\xFF\xD8\xFF\xE0 truncated", 15));

  QString next;
  cover.askImageFile = [&next] { return next; };
  for (const QString& refused : {text, fakeJpeg, Root() + "/missing.png"}) {
    next = refused;
    cover.ReplaceButton()->click();
    EXPECT_TRUE(dialog_.Message()->isVisibleTo(&dialog_)) << refused.toStdString();
    EXPECT_TRUE(dialog_.Message()->text().contains(QFileInfo(refused).fileName())) << refused.toStdString();
    EXPECT_EQ(cover.Picture()->description, "front") << refused.toStdString();
  }
  next = png;
  cover.ReplaceButton()->click();
  EXPECT_FALSE(dialog_.Message()->isVisibleTo(&dialog_));
  TMetadata edited = dialog_.Edited();
  ASSERT_EQ(edited.pictures.size(), 2u);
  EXPECT_EQ(edited.pictures[0], Original().pictures[0]);  // the back cover is not touched
  EXPECT_EQ(edited.pictures[1].type, 3);
  EXPECT_EQ(edited.pictures[1].mimeType, "image/png");
  EXPECT_EQ(edited.pictures[1].data, bytes);
  EXPECT_TRUE(cover.Caption()->text().contains("300 \u00d7 200")) << cover.Caption()->text().toStdString();

  cover.RemoveButton()->click();
  EXPECT_EQ(cover.Preview()->text(), "No cover");
  edited = dialog_.Edited();
  ASSERT_EQ(edited.pictures.size(), 1u);
  EXPECT_EQ(edited.pictures[0], Original().pictures[0]);

  // A file without pictures gets the new one as its front cover.
  dialog_.Load(TMetadata{});
  next = png;
  cover.ReplaceButton()->click();
  ASSERT_EQ(dialog_.Edited().pictures.size(), 1u);
  EXPECT_EQ(dialog_.Edited().pictures[0].type, 3);
}

// The Edit Tags command on a tagged FLAC in the main window.
class EditTagsCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    tagged_ = Root() + "/audio/tagged.flac";
    ASSERT_TRUE(testing::Ffmpeg(tagged_.toStdString(), "sine=f=440:d=1:sample_rate=44100", "-c:a flac"));
    WriteMetadata(tagged_.toStdString(), ".flac", Original());
  }

  TMDIChild& Open(const QString& file) {
    TMDIChild* child = window_->OpenDocument(file);
    EXPECT_NE(child, nullptr);
    Settle();
    return *child;
  }

  // Triggers Edit Tags; `act` works on the dialog once it is up and answers it (OK or Cancel).
  void EditTags(const std::function<void(TTagsDialog&)>& act) {
    bool ran = false;
    QTimer::singleShot(0, window_.get(), [this, &act, &ran] {
      TTagsDialog& dialog = window_->TagsDialog();
      ran = dialog.isVisible() && dialog.isModal();
      act(dialog);
      if (dialog.isVisible()) dialog.reject();  // a test that failed half-way must not hang
    });
    Act("EditTagsAction").trigger();
    Settle();
    EXPECT_TRUE(ran);
  }

  // Saves the active document as `name` through the save dialog's entry for `extension`, answering the
  // writer's settings dialog with OK.
  QString SaveAs(const QString& name, const QString& extension) {
    const QString target = Root() + "/audio/" + name;
    prompts_->saveName = [&](const QStringList& filters, int& filterIndex) {
      for (int i = 0; i < filters.size(); ++i)
        if (filters[i].contains("*." + extension)) filterIndex = i + 1;
      return target;
    };
    QTimer::singleShot(0, [] {
      if (auto* writer = qobject_cast<TWriterDialog*>(QApplication::activeModalWidget()))
        writer->OkButton()->click();
    });
    Act("SaveAsAction").trigger();
    Settle();
    return target;
  }

  QString tagged_;
};

TEST_F(EditTagsCommandTest, TheCommandSitsAfterFilePropertiesAndNeedsADocument) {
  const TCommandInfo* info = FindCommand("EditTagsAction");
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->menu, "&File");
  EXPECT_FALSE(Act("EditTagsAction").statusTip().isEmpty());
  QMenu* file = nullptr;
  for (QAction* menu : window_->menuBar()->actions())
    if (menu->text() == "&File") file = menu->menu();
  ASSERT_NE(file, nullptr);
  const QList<QAction*> actions = file->actions();
  const auto properties = actions.indexOf(&Act("PropertiesAction"));
  ASSERT_GE(properties, 0);
  EXPECT_EQ(actions.value(properties + 1), &Act("EditTagsAction"));
  EXPECT_FALSE(Act("EditTagsAction").isEnabled());
  Open(tagged_);
  EXPECT_TRUE(Act("EditTagsAction").isEnabled());
}

TEST_F(EditTagsCommandTest, OkIsOneUndoableChangeThatSaveAsWritesIntoFlacAndMp3) {
  TMDIChild& child = Open(tagged_);
  Twavefile& document = child.Document();
  // What the file holds: ours, and the encoder's own field that FFmpeg wrote.
  const TMetadata before = document.Metadata();
  ASSERT_EQ(before.pictures, Original().pictures);
  ASSERT_EQ(before.Value("TITLE"), "Old Title");
  ASSERT_FALSE(document.Modified);
  ASSERT_FALSE(Act("SaveAction").isEnabled());

  EditTags([](TTagsDialog& dialog) {
    dialog.Field("TITLE")->setText("New Title");
    dialog.Cover()->RemoveButton()->click();
    const int row = dialog.AddRow();
    dialog.Table()->item(row, 0)->setText("Studio");
    dialog.Table()->item(row, 1)->setText("Room B");
    dialog.OkButton()->click();
  });
  EXPECT_TRUE(document.Modified);
  EXPECT_TRUE(Act("SaveAction").isEnabled());
  EXPECT_TRUE(Act("UndoAction").isEnabled());
  EXPECT_EQ(document.Metadata().Value("TITLE"), "New Title");
  EXPECT_EQ(document.Metadata().Value("STUDIO"), "Room B");
  ASSERT_EQ(document.Metadata().pictures.size(), 1u);  // the back cover stays
  TMetadata edited = document.Metadata();

  // Saved as FLAC and as MP3 and read back with TagLib: the new fields, the old ones, no front cover.
  for (const auto& [name, extension] : {std::pair<QString, QString>{"edited.flac", "flac"},
                                        std::pair<QString, QString>{"edited.mp3", "mp3"}}) {
    const QString saved = SaveAs(name, extension);
    std::optional<TMetadata> read = ReadMetadata(saved.toStdString());
    ASSERT_TRUE(read) << name.toStdString();
    EXPECT_EQ(read->Value("TITLE"), "New Title") << name.toStdString();
    EXPECT_EQ(read->Value("STUDIO"), "Room B") << name.toStdString();
    EXPECT_EQ(read->Value("ALBUM"), "Hours") << name.toStdString();
    EXPECT_EQ(read->fields["ARTIST"], (std::vector<std::string>{"Quill", "Ensemble"})) << name.toStdString();
    for (const TPicture& picture : read->pictures) EXPECT_NE(picture.type, 3) << name.toStdString();
    ASSERT_EQ(read->pictures.size(), 1u) << name.toStdString();
    EXPECT_EQ(read->pictures[0].data, Original().pictures[0].data) << name.toStdString();
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("\n").toStdString();
  // ffprobe, reading the MP3 on its own, sees the new title and only the back cover as a picture stream.
  const std::string probe = testing::CommandOutput(
      "ffprobe -v quiet -show_entries format_tags=title:stream=codec_type -of compact '" +
      (Root() + "/audio/edited.mp3").toStdString() + "'");
  EXPECT_NE(probe.find("New Title"), std::string::npos) << probe;
  size_t pictures = 0;
  for (size_t at = probe.find("codec_type=video"); at != std::string::npos;
       at = probe.find("codec_type=video", at + 1))
    ++pictures;
  EXPECT_EQ(pictures, 1u) << probe;

  // Undo brings the old tags back, redo the new ones.
  Act("UndoAction").trigger();
  Settle();
  EXPECT_EQ(document.Metadata(), before);
  Act("RedoAction").trigger();
  Settle();
  EXPECT_EQ(document.Metadata(), edited);
}

TEST_F(EditTagsCommandTest, CancelAndAnUnchangedOkChangeNothing) {
  TMDIChild& child = Open(tagged_);
  Twavefile& document = child.Document();
  const TMetadata before = document.Metadata();
  EditTags([](TTagsDialog& dialog) {
    dialog.Field("TITLE")->setText("Not This");
    dialog.Cover()->RemoveButton()->click();
    dialog.CancelButton()->click();
  });
  EXPECT_EQ(document.Metadata(), before);
  EXPECT_FALSE(document.Modified);
  EXPECT_EQ(document.UndoStack().Count(), 0);

  // The kept dialog opens from the document again, not from the cancelled edit; OK without a change adds
  // no undo step.
  EditTags([](TTagsDialog& dialog) {
    EXPECT_EQ(dialog.Field("TITLE")->text(), "Old Title");
    EXPECT_TRUE(dialog.Cover()->Picture());
    dialog.OkButton()->click();
  });
  EXPECT_EQ(document.Metadata(), before);
  EXPECT_FALSE(document.Modified);
  EXPECT_EQ(document.UndoStack().Count(), 0);
  EXPECT_FALSE(Act("UndoAction").isEnabled());
}

}  // namespace
}  // namespace sonvale
