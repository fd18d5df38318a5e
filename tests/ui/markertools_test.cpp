// The marker tools of the editor: Markers at Silences through the "CUE finding" dialog, label files read
// into and written from the markers, and Save Regions As writing each region as its own file, refusing
// names that are taken before it writes anything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <map>

#include "mainwindowfixture.h"
#include "tags/tagreader.h"
#include "ui/common/threadhandover.h"
#include "ui/dialogs/edit/autocuedialog.h"
#include "ui/dialogs/encoders/pcmsettingsdialog.h"
#include "ui/dialogs/shell/saveregionsdialog.h"
#include "ui/settings/settings.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

// Answers the modal dialogs a command shows, by class name, from the event loop right after each one's Show;
// a dialog its answer leaves open is rejected, so that a failing test does not hang.
class TDialogScript : public QObject {
 public:
  // Keys are the class names as the meta-object gives them, namespace included, as in
  // "sonvale::TAutoCueDialog"; a modal dialog whose name has no entry is left to the code under
  // test and is not recorded.
  std::map<QString, std::function<void(QDialog&)>> answers;
  QStringList shown;  // the class names of the modal dialogs shown, in order

  // The filter sits on the application, so it also sees dialogs made after it is installed; the
  // destructor takes it off, so the answers hold only while the script object lives.
  TDialogScript() { qApp->installEventFilter(this); }
  ~TDialogScript() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    HandOverAcquire(event);  // this filter reads the worker's posted events before their receiver does
    auto* dialog = qobject_cast<QDialog*>(watched);
    // Only the Show of a modal QDialog is acted on; other events and non-modal dialogs pass
    // through unchanged.
    if (event->type() == QEvent::Show && dialog != nullptr && dialog->isModal()) {
      const QString name = dialog->metaObject()->className();
      if (const auto answer = answers.find(name); answer != answers.end()) {
        // Only answered dialogs are listed, so comparing `shown` with a list proves which scripted
        // dialogs came up and in what order.
        shown << name;
        // Queued, so the answer runs from the event loop after the Show has been handled, inside
        // the modal loop rather than in the middle of showing; the lambda holds its own copy of
        // the answer.
        QMetaObject::invokeMethod(
            dialog,
            [dialog, answer = answer->second] {
              answer(*dialog);
              // If the answer left the dialog up, for example because OK was refused, rejecting it
              // ends the modal loop so the test goes on and fails instead of waiting forever.
              if (dialog->isVisible()) dialog->reject();
            },
            Qt::QueuedConnection);
      }
    }
    // The filter only watches: it passes the event on to the dialog.
    return QObject::eventFilter(watched, event);
  }
};

class MarkerToolsTest : public MainWindowTest {
 protected:
  // Yields null if the document cannot be opened or never becomes Ready within RunUntil's limit;
  // callers assert on it.
  TMDIChild* Open(const QString& file) {
    TMDIChild* child = window_->OpenDocument(file);
    if (child == nullptr || !RunUntil([child] { return child->Document().Ready.load(); })) return nullptr;
    Settle();
    return child;
  }

  // Runs `command` and waits for the operation it started to end.
  void RunCommand(TMDIChild& child, const char* command) {
    Act(command).trigger();
    ASSERT_TRUE(RunUntil([&child] { return child.Document().Ready.load(); }));
    Settle();
  }

  // An unopenable file reads as "<unreadable>", which no expected content equals, so a missing
  // file fails the comparison visibly.
  static QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<unreadable>");
  }

  // The QFile closes when it leaves scope, so the text is on disk before the caller goes on.
  static void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
};

// ---- Markers at Silences ----

// Three seconds of stereo at 48 kHz: a square wave at half scale over [0, 0.5) s, [1.7, 2.0) s and
// [2.3, 2.6) s, silence between; the silence inside [1.7, 2.6) s lasts 0.3 s.
void WriteBursts(const QString& path) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  // Three seconds of frames; each frame holds two interleaved samples, hence the vector of frames
  // * 2.
  const int64_t frames = 3 * kRate;
  std::vector<float> samples(static_cast<size_t>(frames * 2), 0.0f);
  // The bounds are in frames at 48000 per second: 0–24000 is [0, 0.5) s, 81600–96000 is [1.7, 2.0)
  // s, 110400–124800 is [2.3, 2.6) s; the gap 96000–110400 is 14400 frames, the 0.3 s silence.
  for (const auto& [from, to] : {std::pair{0, 24000}, std::pair{81600, 96000}, std::pair{110400, 124800}}) {
    for (int64_t f = from; f < to; ++f) {
      // The sign flips every 120 frames, a 240-frame period; both channels get the same value.
      const float v = (f / 120) % 2 == 0 ? 0.5f : -0.5f;
      samples[static_cast<size_t>(2 * f)] = v;
      samples[static_cast<size_t>(2 * f + 1)] = v;
    }
  }
  // sf_writef_float counts frames, not samples, so a full write returns 144000 at 48 kHz.
  ASSERT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

TEST_F(MarkerToolsTest, MarkersAtSilencesPlacesARegionAroundEachStretchOfSound) {
  const QString bursts = Root() + "/audio/bursts.wav";
  WriteBursts(bursts);
  struct TCase {
    const char* what;
    int percent;
    QString minSilence;
    bool selectLast;  // over the selection of the last stretch only
    std::vector<TMarker> regions;
  };
  // With a one-second shortest silence the 1.2 s gap after the first burst parts it, but the 0.3 s
  // gap does not, so region 2 runs 81600–124800; at 0.2 s that gap parts too.
  const TCase cases[] = {
      {"a silence shorter than a second does not part two stretches",
       95,
       "   :  : 1.   ",
       false,
       {{0, 24000, "Region 1"}, {81600, 124800, "Region 2"}}},
      {"a shorter shortest silence parts them",
       95,
       "   :  : 0.200",
       false,
       {{0, 24000, "Region 1"}, {81600, 96000, "Region 2"}, {110400, 124800, "Region 3"}}},
      {"the selection alone is searched", 95, "   :  : 0.200", true, {{110400, 124800, "Region 1"}}},
      {"a threshold above the sound finds nothing", 40, "   :  : 1.   ", false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TMDIChild* child = Open(bursts);
    ASSERT_NE(child, nullptr);
    // Frames 100000–130000 hold only the third burst (110400–124800); the second ends at 96000,
    // before the selection.
    if (c.selectLast) child->View().SetSelectionNotify(true, 100000, 130000);
    // Made inside the loop, so each case's answers are removed before the next case opens the file
    // again.
    TDialogScript script;
    script.answers["sonvale::TAutoCueDialog"] = [&c](QDialog& dialog) {
      auto& cue = static_cast<TAutoCueDialog&>(dialog);
      cue.PercentBar()->setValue(c.percent);
      cue.MinSilenceEdit()->setText(c.minSilence);
      cue.OkButton()->click();
    };
    RunCommand(*child, "MarkersAtSilencesAction");
    EXPECT_EQ(script.shown, QStringList({"sonvale::TAutoCueDialog"}));
    EXPECT_EQ(child->Document().Markers().Items(), c.regions);
    // The undo operation is checked only where regions were placed.
    if (!c.regions.empty()) {
      EXPECT_EQ(child->Document().UndoOperation(), TUndoOperation::MarkersAtSilences);
    }
    // The next use of the dialog starts from what was applied.
    EXPECT_EQ(config.silencepercent, c.percent);
    // One No for a save question the close may ask, so every case opens the unchanged file.
    answers_ = {TSaveAnswer::No};
    child->close();
    Settle();
  }
}

TEST_F(MarkerToolsTest, TheCueFindingDialogRefusesAShortestSilenceOfZero) {
  TMDIChild* child = Open(tone_);
  ASSERT_NE(child, nullptr);
  bool stayedOpen = false;
  TDialogScript script;
  script.answers["sonvale::TAutoCueDialog"] = [&stayedOpen](QDialog& dialog) {
    auto& cue = static_cast<TAutoCueDialog&>(dialog);
    // A mask with every digit blank is a shortest silence of zero.
    cue.MinSilenceEdit()->setText("   :  :  .   ");
    cue.OkButton()->click();
    // Read straight after the click: the dialog is still up only if OK was refused.
    stayedOpen = cue.isVisible();
    // Cancel ends the dialog so that RunCommand's wait for Ready can finish.
    cue.CancelButton()->click();
  };
  // The stored values are set before the command so the test can check that the dialog opened on
  // them and that a cancel leaves them.
  config.silencepercent = 90;
  config.silenceminms = 1500;
  RunCommand(*child, "MarkersAtSilencesAction");
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains("shortest silence")) << messages_[0].toStdString();
  EXPECT_TRUE(child->Document().Markers().Empty());
  // A cancelled dialog leaves the stored values alone, and it opened on them.
  EXPECT_EQ(config.silenceminms, 1500);
  EXPECT_EQ(window_->AutoCueDialog().Threshold(), 90);
}

// ---- label files ----

TEST_F(MarkerToolsTest, ImportedLabelsAreAddedAsOneChangeAndABadLineIsNamed) {
  TMDIChild* child = Open(tone_);
  ASSERT_NE(child, nullptr);
  Twavefile& document = child->Document();
  ASSERT_TRUE(document.SetMarkers(TMarkerList({{4800, 4800, "Kept"}}), TUndoOperation::AddMarker));
  Settle();

  // As another editor writes them: CRLF line ends and a frequency line under a region.
  const QString good = Root() + "/good.txt";
  // 0.25 s is frame 12000 and 0.5–0.7 s is 24000–33600; the line starting with a backslash is the
  // frequency line under the region and adds no marker.
  WriteText(good, "0.25\t0.25\tIntro\r\n0.5\t0.7\tSong\r\n\\\t100.000000\t2000.000000\r\n");
  const QString bad = Root() + "/bad.txt";
  WriteText(bad, "0.25\t0.25\tIntro\nsoon\t0.7\tSong\n");
  QString file;
  // Opening gets the current `file`; a save request gets an empty name.
  prompts_->labelFile = [&file](bool save, const QString&) { return save ? QString() : file; };

  file = bad;
  Act("ImportLabelsAction").trigger();
  Settle();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains("Line 2")) << messages_[0].toStdString();
  EXPECT_EQ(document.Markers(), TMarkerList({{4800, 4800, "Kept"}})) << "nothing of a bad file is added";
  // The undo operation is still the one from the setup, so the bad file left no step in the
  // history.
  EXPECT_EQ(document.UndoOperation(), TUndoOperation::AddMarker);

  file = good;
  Act("ImportLabelsAction").trigger();
  Settle();
  EXPECT_EQ(document.Markers(),
            TMarkerList({{4800, 4800, "Kept"}, {12000, 12000, "Intro"}, {24000, 33600, "Song"}}));
  // Kept stays first and the imported labels follow; one undo removes both at once.
  EXPECT_EQ(document.UndoOperation(), TUndoOperation::EditMarkers);
  RunCommand(*child, "UndoAction");
  EXPECT_EQ(document.Markers(), TMarkerList({{4800, 4800, "Kept"}}));
}

TEST_F(MarkerToolsTest, ExportWritesEveryMarkerAndRegionAndNeedsSome) {
  TMDIChild* child = Open(tone_);
  ASSERT_NE(child, nullptr);
  // With no markers both commands are off; setting markers turns them on.
  EXPECT_FALSE(Act("ExportLabelsAction").isEnabled());
  EXPECT_FALSE(Act("SaveRegionsAction").isEnabled());
  ASSERT_TRUE(child->Document().SetMarkers(
      TMarkerList({{12000, 12000, "Intro"}, {24000, 33600, "Song"}, {45600, 45600, "Outro"}}),
      TUndoOperation::EditMarkers));
  Settle();
  EXPECT_TRUE(Act("ExportLabelsAction").isEnabled());
  EXPECT_TRUE(Act("SaveRegionsAction").isEnabled());

  const QString target = Root() + "/exported.txt";
  QString suggested;
  // Records the name offered; only a save gets the target, which is the document's path with .txt.
  prompts_->labelFile = [&](bool save, const QString& name) {
    suggested = name;
    return save ? target : QString();
  };
  Act("ExportLabelsAction").trigger();
  Settle();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  EXPECT_EQ(suggested, Root() + "/audio/tone.txt");
  // Each line is start and end in seconds with six decimals; a point has equal start and end.
  EXPECT_EQ(ReadText(target),
            "0.250000\t0.250000\tIntro\n0.500000\t0.700000\tSong\n0.950000\t0.950000\tOutro\n");
}

// ---- Save Regions As ----

class SaveRegionsTest : public MarkerToolsTest {
 protected:
  void SetUp() override {
    MarkerToolsTest::SetUp();
    child_ = Open(tone_);
    ASSERT_NE(child_, nullptr);
    // The point at 20000 is not a region, and the slash in "Verse/One" cannot stay in a file name.
    ASSERT_TRUE(child_->Document().SetMarkers(
        TMarkerList({{0, 12000, "Verse/One"}, {20000, 20000, "a point"}, {24000, 33600, "Chorus"}}),
        TUndoOperation::EditMarkers));
    Settle();
    folder_ = Root() + "/out";
    ASSERT_TRUE(QDir().mkpath(folder_));
  }

  // Fills the dialog with the WAV format, the default pattern and the test's folder.
  void Fill(TSaveRegionsDialog& dialog) {
    // The entry is found by its pattern text, since the format list's order is not fixed here.
    const int wav = dialog.FormatBox()->findText("(*.wav)", Qt::MatchContains);
    ASSERT_GE(wav, 0);
    dialog.FormatBox()->setCurrentIndex(wav);
    // From the preview: %n is the document's base name, %03d the region's number padded to three
    // digits and %t the title with "/" made "_".
    dialog.PatternEdit()->setText("%n-%03d-%t");
    dialog.FolderEdit()->setText(folder_);
  }

  QString Out(const char* name) const { return folder_ + "/" + name; }

  TMDIChild* child_ = nullptr;
  QString folder_;
};

TEST_F(SaveRegionsTest, EachRegionBecomesAFileWithItsNumberAndTitle) {
  TDialogScript script;
  QStringList preview;
  QString count;
  script.answers["sonvale::TSaveRegionsDialog"] = [&](QDialog& dialog) {
    auto& regions = static_cast<TSaveRegionsDialog&>(dialog);
    Fill(regions);
    for (int i = 0; i < regions.Preview()->count(); ++i) preview << regions.Preview()->item(i)->text();
    count = regions.CountLabel()->text();
    regions.OkButton()->click();
  };
  script.answers["sonvale::TPcmSettingsDialog"] = [](QDialog& dialog) {
    static_cast<TPcmSettingsDialog&>(dialog).OkButton()->click();
  };
  Act("SaveRegionsAction").trigger();
  // The writing ends with the summary message, so both Ready and a message are waited for.
  ASSERT_TRUE(RunUntil([this] { return child_->Document().Ready.load() && !messages_.isEmpty(); }));
  Settle();

  // The point is skipped, so Chorus, the third marker, is region 2.
  EXPECT_EQ(preview, QStringList({"tone-001-Verse_One.wav", "tone-002-Chorus.wav"}));
  EXPECT_EQ(count, "2 files");
  // The writer's settings are asked once for all the files.
  EXPECT_EQ(script.shown, QStringList({"sonvale::TSaveRegionsDialog", "sonvale::TPcmSettingsDialog"}));
  EXPECT_EQ(messages_, QStringList({"2 files saved in " + folder_ + "."}));
  const struct {
    const char* file;
    int64_t frames;
    const char* title;
    const char* track;
  } files[] = {{"tone-001-Verse_One.wav", 12000, "Verse/One", "1"},
               {"tone-002-Chorus.wav", 9600, "Chorus", "2"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    // 12000 frames for 0–12000 and 9600 for 24000–33600.
    EXPECT_EQ(FramesIn(Out(f.file)), f.frames);
    const std::optional<TMetadata> tags = ReadMetadata(Out(f.file).toStdString());
    ASSERT_TRUE(tags.has_value());
    // The tag keeps the title's slash; only the file name replaces it.
    EXPECT_EQ(tags->Value("TITLE"), f.title);
    EXPECT_EQ(tags->Value("TRACKNUMBER"), f.track);
  }
  EXPECT_EQ(QDir(folder_).entryList(QDir::Files).size(), 2);
  // Saving parts leaves the document its own name and history.
  EXPECT_EQ(child_->Document().FileName, tone_.toStdString());
  EXPECT_EQ(child_->Document().UndoOperation(), TUndoOperation::EditMarkers);
}

TEST_F(SaveRegionsTest, AFileThatExistsIsRefusedBeforeAnythingIsWritten) {
  // Taking the second region's name before the dialog opens.
  WriteText(Out("tone-002-Chorus.wav"), "mine");
  TDialogScript script;
  QString problem;
  bool saveEnabled = true;
  bool stayedOpen = false;
  script.answers["sonvale::TSaveRegionsDialog"] = [&](QDialog& dialog) {
    auto& regions = static_cast<TSaveRegionsDialog&>(dialog);
    Fill(regions);
    problem = regions.ProblemLabel()->text();
    saveEnabled = regions.OkButton()->isEnabled();
    // accept() is called directly to show that the refusal does not hang on the button alone.
    regions.accept();  // as Enter would, past the disabled button
    stayedOpen = regions.isVisible();
    regions.CancelButton()->click();
  };
  // Rejecting the writer's dialog keeps anything from being written even if it did come up;
  // `shown` would then list it.
  script.answers["sonvale::TPcmSettingsDialog"] = [](QDialog& dialog) { dialog.reject(); };
  Act("SaveRegionsAction").trigger();
  Settle();

  EXPECT_TRUE(problem.contains("tone-002-Chorus.wav")) << problem.toStdString();
  EXPECT_FALSE(saveEnabled);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(script.shown, QStringList({"sonvale::TSaveRegionsDialog"})) << "no writer was asked";
  EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList({"tone-002-Chorus.wav"}));
  // The file already there keeps its own content.
  EXPECT_EQ(ReadText(Out("tone-002-Chorus.wav")), "mine");
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
}

}  // namespace
}  // namespace sonvale
