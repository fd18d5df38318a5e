// The editing dialogs: time fields, the checks their Apply button makes, the values they keep between uses,
// and the host's questions and message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <optional>

#include "ui/dialogs/edit/formatdialog.h"
#include "ui/dialogs/edit/insertsilencedialog.h"
#include "ui/common/plainmessagebox.h"
#include "ui/host/qthost.h"
#include "ui/dialogs/edit/splitdialog.h"
#include "ui/dialogs/edit/timefield.h"
#include "ui/dialogs/edit/trimsilencedialog.h"
#include "engine/utime.h"

namespace sonvale {
namespace {

// Blank digit positions count as zero wherever they stand, so "   :  :  .1  " reads as 100 ms and
// "  1:  :  .  5" as 3600000 + 5 = 3600005. Full fields add up as hours, minutes, seconds and
// milliseconds: "  1:02:03.004" is 3600000 + 120000 + 3000 + 4 = 3723004. A text that does not fit
// the 13-character shape throws EConvertError: a short one, an empty one, a letter, a comma for
// the dot, or one trailing space too many.
TEST(TimeField, BlankDigitsCountAsZeroAndOtherShapesAreConversionErrors) {
  struct Case {
    const char* shown;
    std::optional<int64_t> ms;  // none: a conversion error
  };
  const Case cases[] = {
      {"   :  : 1.   ", 1000},
      {"   : 1:  .   ", 60000},
      {"   :  :  .1  ", 100},
      {"   :  :  .   ", 0},
      {"  1:02:03.004", 3723004},
      {"999:59:59.999", 3599999999},
      {"  1:  :  .  5", 3600005},
      {"12.5", std::nullopt},
      {"", std::nullopt},
      {"  a:  :  .   ", std::nullopt},
      {"   :  : 1,   ", std::nullopt},
      {"   :  : 1.    ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.shown + "'");
    if (c.ms) {
      EXPECT_EQ(TimeTextToMs(TimeFieldText(c.shown)), *c.ms);
    } else {
      EXPECT_THROW(TimeTextToMs(TimeFieldText(c.shown)), EConvertError);
    }
  }
}

// The edit's display keeps blanks where no digit was typed, while TimeEditText hands the converter
// a zero-filled text.
TEST(TimeField, TheMaskedEditShowsBlanksForUnfilledDigits) {
  QLineEdit edit;
  SetupTimeEdit(edit, QStringLiteral("   :  : 1.   "));
  EXPECT_EQ(edit.displayText(), "   :  : 1.   ");
  EXPECT_EQ(TimeEditText(edit), "000:00:01.000");
  // Clearing leaves only the separators, and that blank time still converts to 0 ms.
  edit.clear();
  EXPECT_EQ(edit.displayText(), "   :  :  .   ");
  EXPECT_EQ(TimeTextToMs(TimeEditText(edit)), 0);
  edit.setText(QStringLiteral("x12:3a:45.678"));  // the mask lets only digits in
  EXPECT_EQ(edit.displayText().count(QLatin1Char('x')), 0);
}

// One call to the message callback, kept so that tests can check its kind, caption and text.
struct TMessage {
  TMessageKind kind;
  std::string caption;
  std::string text;
};

// Shows `dialog`, sets its controls, presses Apply and tells whether it closed with OK; the messages it
// showed are in `messages`.
template <class TDialog>
bool Apply(TDialog& dialog, const std::function<void(TDialog&)>& set) {
  // The dialog is shown first, so that after the click, visibility tells whether Apply closed it
  // or refused and kept it open.
  dialog.show();
  set(dialog);
  dialog.OkButton()->click();
  // Both conditions are needed: a refused Apply leaves the dialog visible, and a hidden dialog
  // alone does not say it was accepted.
  const bool accepted = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
  dialog.hide();
  return accepted;
}

// The returned callback holds `messages` by reference, so the vector must outlive every use of the
// callback.
TShowMessage Recorder(std::vector<TMessage>& messages) {
  return [&messages](TMessageKind kind, const std::string& caption, const std::string& text) {
    messages.push_back({kind, caption, text});
  };
}

// One case of a dialog's check: the controls, then either acceptance or the one message it shows.
template <class TDialog>
struct TCheckCase {
  const char* name;
  std::function<void(TDialog&)> set;
  const char* message;  // nullptr: accepted
  TMessageKind kind = TMessageKind::Information;
};

// Each case builds a fresh dialog, so that values a dialog keeps cannot carry over from one case
// to the next.
template <class TDialog>
void RunChecks(const std::vector<TCheckCase<TDialog>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TMessage> messages;
    TDialog dialog(Recorder(messages));
    const bool accepted = Apply<TDialog>(dialog, c.set);
    if (c.message == nullptr) {
      EXPECT_TRUE(accepted);
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_FALSE(accepted);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].kind, c.kind);
      // Error messages carry the application's own caption, and every other kind carries
      // "Information".
      EXPECT_EQ(messages[0].caption, c.kind == TMessageKind::Error ? "Sonvale Audio Editor" : "Information");
      EXPECT_EQ(messages[0].text, c.message);
    }
  }
}

// Every digit position is blank, which the time field reads as 0 ms.
const QString kBlankTime = QStringLiteral("   :  :  .   ");

// In time mode a blank or zero time is refused in milliseconds. Once samples are chosen, only the
// samples field is checked, so a blank time with the default 1000 samples passes. An empty samples
// field fails to parse and shows an Error rather than Information.
TEST(InsertSilenceDialog, ApplyChecksTheChosenLength) {
  using D = TInsertSilenceDialog;
  const char* const kMs = "The duration of silence must be greater than 0 milliseconds.";
  const char* const kSamples = "The duration of silence must be greater than 0 samples.";
  RunChecks<D>({
      {"defaults", [](D&) {}, nullptr},
      {"blank time", [](D& d) { d.TimeEdit()->setText(kBlankTime); }, kMs},
      {"zero time", [](D& d) { d.TimeEdit()->setText("000:00:00.000"); }, kMs},
      {"one millisecond", [](D& d) { d.TimeEdit()->setText("   :  :  .  1"); }, nullptr},
      {"samples with a blank time",
       [](D& d) {
         d.TimeEdit()->setText(kBlankTime);
         d.SamplesRadio()->setChecked(true);
       },
       nullptr},
      {"zero samples",
       [](D& d) {
         d.SamplesRadio()->setChecked(true);
         d.SamplesEdit()->setText("0");
       },
       kSamples},
      {"empty samples",
       [](D& d) {
         d.SamplesRadio()->setChecked(true);
         d.SamplesEdit()->clear();
       },
       "'' is not a valid integer value", TMessageKind::Error},
  });
}

TEST(SplitDialog, ApplyChecksTheChosenLengthAndTheNumberOfParts) {
  using D = TSplitDialog;
  const char* const kMs = "The section length must be greater than 0 milliseconds.";
  const char* const kSamples = "The section length must be greater than 0 samples.";
  const char* const kParts = "The number of parts must be greater than 0.";
  // It picks equal-parts mode and fills both fields; "parts with zero samples" shows that the
  // samples length is still checked in that mode.
  auto parts = [](const char* count, const char* samples) {
    return [=](D& d) {
      d.PartsRadio()->setChecked(true);
      d.PartsEdit()->setText(count);
      d.SamplesEdit()->setText(samples);
    };
  };
  RunChecks<D>({
      {"defaults", [](D&) {}, nullptr},
      {"blank time", [](D& d) { d.TimeEdit()->setText(kBlankTime); }, kMs},
      {"zero samples",
       [](D& d) {
         d.SamplesRadio()->setChecked(true);
         d.SamplesEdit()->setText("0");
       },
       kSamples},
      {"three parts", parts("3", "100000"), nullptr},
      {"zero parts", parts("0", "100000"), kParts},
      {"no parts", parts("", "100000"), kParts},
      {"parts with zero samples", parts("3", "0"), kSamples},
  });
}

// Keeping no time at all (a blank keep field) is accepted; only a missing mode is refused.
TEST(TrimSilenceDialog, ApplyChecksTheTimeToKeepAndTheMode) {
  using D = TTrimSilenceDialog;
  RunChecks<D>({
      {"defaults", [](D&) {}, nullptr},
      {"leading", [](D& d) { d.ModeRadio(0)->setChecked(true); }, nullptr},
      {"nothing kept", [](D& d) { d.KeepEdit()->setText(kBlankTime); }, nullptr},
      {"no mode",
       [](D& d) {
         // Qt will not uncheck the checked button of an exclusive group, so exclusivity goes off
         // first to leave no mode chosen.
         d.ModeRadio(2)->group()->setExclusive(false);
         d.ModeRadio(2)->setChecked(false);
       },
       "Please select Trim mode: Leading, Trailing or Both."},
  });
}

// The threshold bar counts hundredths of a decibel, and the read-out drops trailing zeros: -1234
// shows "-12.34", -6000 shows "-60", and -5 shows "-0.05".
TEST(TrimSilenceDialog, DefaultsAndThresholdReadOut) {
  TTrimSilenceDialog dialog(nullptr);
  const TTrimSilenceRequest request = dialog.Value();
  EXPECT_EQ(request.thresholdPosition, -4000);
  EXPECT_EQ(request.keepText, "000:00:00.100");
  EXPECT_EQ(request.mode, TTrimMode::Both);
  EXPECT_EQ(dialog.ThresholdEdit()->text(), "-40");
  EXPECT_TRUE(dialog.ThresholdEdit()->isReadOnly());
  const std::pair<int, const char*> readOuts[] = {{-1234, "-12.34"}, {-6000, "-60"}, {-9000, "-90"},
                                                  {0, "0"},          {-5, "-0.05"},  {-4000, "-40"}};
  for (const auto& [position, text] : readOuts) {
    dialog.ThresholdBar()->setValue(position);
    EXPECT_EQ(dialog.ThresholdEdit()->text(), text) << position;
    EXPECT_EQ(dialog.Value().thresholdPosition, position);
  }
  dialog.ModeRadio(1)->setChecked(true);
  EXPECT_EQ(dialog.Value().mode, TTrimMode::Trailing);
}

// These are the values each dialog offers before the user changes anything; the split dialog's
// default time converts to 60000 ms.
TEST(EditDialogs, DefaultsMatchWhatTheEngineExpects) {
  TInsertSilenceDialog insert(nullptr);
  EXPECT_EQ(insert.windowTitle(), "Insert Silence");
  EXPECT_EQ(insert.OkButton()->text(), "Apply");
  const TInsertSilenceRequest silence = insert.Value();
  EXPECT_TRUE(silence.useTime);
  EXPECT_EQ(silence.timeText, "000:00:01.000");
  EXPECT_EQ(silence.samplesText, "1000");

  TSplitDialog split(nullptr);
  EXPECT_EQ(split.windowTitle(), "Split file");
  const TSplitRequest parts = split.Value();
  EXPECT_EQ(parts.mode, TSplitRequest::TMode::Time);
  EXPECT_EQ(TimeTextToMs(parts.timeText), 60000);
  EXPECT_EQ(parts.samplesText, "100000");
  EXPECT_EQ(parts.partsText, "2");

  TFormatDialog format(nullptr);
  EXPECT_EQ(format.windowTitle(), "Choose audio format");
  // The rate box offers 12 rates, and the defaults are 44100 Hz mono until other entries are
  // picked.
  EXPECT_EQ(format.RateBox()->count(), 12);
  EXPECT_EQ(format.Value().sampleRate, 44100);
  EXPECT_EQ(format.Value().channels, 1);
  format.RateBox()->setCurrentText("8000");
  format.ChannelsBox()->setCurrentText("Stereo");
  EXPECT_EQ(format.Value().sampleRate, 8000);
  EXPECT_EQ(format.Value().channels, 2);
}

// Runs `act` on the dialog once the host's question has opened it modally.
void WhenModal(const std::function<void(QWidget&)>& act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(*modal);
  });
}

// The host hands out the same dialog object each time, so a second question opens with the values
// the first one accepted.
TEST(QtHost, QuestionsAnswerThroughTheirDialogsWhichKeepTheirValues) {
  TQtHost host;
  std::vector<TMessage> messages;
  host.showMessageBox = Recorder(messages);
  TInsertSilenceDialog& dialog = host.InsertSilenceDialog();

  // A refused answer shows the dialog's message and keeps it open; a good one closes it.
  WhenModal([&](QWidget& modal) {
    EXPECT_EQ(&modal, &dialog);
    dialog.TimeEdit()->setText(kBlankTime);
    dialog.OkButton()->click();
    // The blank time was refused: the dialog stays open and records its one message, and the next
    // click with 2.5 s closes it.
    EXPECT_TRUE(dialog.isVisible());
    dialog.TimeEdit()->setText("   :  : 2.5  ");
    dialog.OkButton()->click();
  });
  TInsertSilenceRequest request;
  ASSERT_TRUE(host.AskInsertSilence(request));
  EXPECT_EQ(request.timeText, "000:00:02.500");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "The duration of silence must be greater than 0 milliseconds.");

  // With no changes made, the dialog still holds "000:00:02.500" from the previous answer.
  WhenModal([&](QWidget&) { dialog.OkButton()->click(); });
  TInsertSilenceRequest again;
  ASSERT_TRUE(host.AskInsertSilence(again));
  EXPECT_EQ(again.timeText, "000:00:02.500");

  // Cancel makes the question answer false.
  WhenModal([&](QWidget&) { dialog.CancelButton()->click(); });
  EXPECT_FALSE(host.AskInsertSilence(again));

  TFormatDialog& format = host.FormatDialog();
  WhenModal([&](QWidget&) {
    format.RateBox()->setCurrentText("22050");
    format.ChannelsBox()->setCurrentText("Stereo");
    format.OkButton()->click();
  });
  TFormatChoice choice;
  ASSERT_TRUE(host.AskConvertFormat(choice));
  // OK alone returns 22050 Hz stereo, the values kept from the answer before.
  WhenModal([&](QWidget&) { format.OkButton()->click(); });
  TFormatChoice kept;
  ASSERT_TRUE(host.AskConvertFormat(kept));
  EXPECT_EQ(kept.sampleRate, 22050);
  EXPECT_EQ(kept.channels, 2);

  TSplitDialog& split = host.SplitDialog();
  WhenModal([&](QWidget&) {
    split.PartsRadio()->setChecked(true);
    split.PartsEdit()->setText("4");
    split.OkButton()->click();
  });
  TSplitRequest parts;
  ASSERT_TRUE(host.AskSplit(parts));
  EXPECT_EQ(parts.mode, TSplitRequest::TMode::EqualParts);
  EXPECT_EQ(parts.partsText, "4");

  WhenModal([&](QWidget&) {
    host.TrimSilenceDialog().ModeRadio(0)->setChecked(true);
    host.TrimSilenceDialog().OkButton()->click();
  });
  TTrimSilenceRequest trim;
  ASSERT_TRUE(host.AskTrimSilence(trim));
  EXPECT_EQ(trim.mode, TTrimMode::Leading);
  // Only the refused Apply at the start showed a message; none of the later answers added one.
  EXPECT_EQ(messages.size(), 1u);
}

// Each message kind maps to its own Qt icon, and every kind, Confirmation included, gets only an
// OK button.
TEST(QtHost, MessageBoxesHaveTheKindsIconCaptionAndAnOkButton) {
  const std::pair<TMessageKind, QMessageBox::Icon> kinds[] = {
      {TMessageKind::Warning, QMessageBox::Warning},
      {TMessageKind::Error, QMessageBox::Critical},
      {TMessageKind::Information, QMessageBox::Information},
      {TMessageKind::Confirmation, QMessageBox::Question},
  };
  for (const auto& [kind, icon] : kinds) {
    const auto box =
        MakeMessageBox(kind, "Warning", "Please select at least one channel to process.", nullptr);
    EXPECT_EQ(box->icon(), icon);
    EXPECT_EQ(box->windowTitle(), "Warning");
    EXPECT_EQ(box->text(), "Please select at least one channel to process.");
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  }
}

// Texts name files and quote servers: what looks like markup is shown as the characters it is.
TEST(QtHost, MessageTextsThatLookLikeMarkupAreShownAsWritten) {
  const QString text = "Can not open <b>take 2</b><img src=\"x.png\">.wav";
  // The label is found by the object name Qt gives the text label inside a message box.
  const auto label = [](QMessageBox& box) { return box.findChild<QLabel*>("qt_msgbox_label"); };
  const auto box = MakeMessageBox(TMessageKind::Error, "Error", text.toStdString(), nullptr);
  ASSERT_NE(label(*box), nullptr);
  EXPECT_EQ(label(*box)->textFormat(), Qt::PlainText);

  QString shown;
  Qt::TextFormat format = Qt::AutoText;
  // The box runs modally and blocks the call below. A repeating 10 ms timer therefore polls until
  // the box is the active modal widget, then reads its label and answers No, which ends the modal
  // loop.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (modal == nullptr) return;
    shown = label(*modal)->text();
    format = label(*modal)->textFormat();
    modal->button(QMessageBox::No)->click();
  });
  answer.start(10);
  EXPECT_EQ(ExecPlainMessageBox(QMessageBox::Question, "Confirm", text, QMessageBox::Yes | QMessageBox::No,
                                nullptr),
            QMessageBox::No);
  EXPECT_EQ(shown, text);
  EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace
}  // namespace sonvale

namespace sonvale {
namespace {

// Pictures of the editing dialogs as they first open, written for a person to look at.
TEST(EditDialogs, PicturesForAPerson) {
  // The dialogs are never shown. adjustSize gives each one its layout's size before grab paints
  // it, and the picture is written under the test output folder as a PNG.
  TInsertSilenceDialog insert(nullptr);
  TSplitDialog split(nullptr);
  TTrimSilenceDialog trim(nullptr);
  TFormatDialog format(nullptr);
  const std::pair<QWidget*, const char*> dialogs[] = {
      {&insert, "insert_silence"}, {&split, "split"}, {&trim, "trim_silence"}, {&format, "choose_format"}};
  for (const auto& [dialog, name] : dialogs) {
    dialog->adjustSize();
    const QImage picture = dialog->grab().toImage();
    EXPECT_FALSE(picture.isNull()) << name;
    // A picture wider than 100 pixels shows that the layout gave the dialog a real size rather
    // than a collapsed one.
    EXPECT_GT(picture.width(), 100) << name;
    picture.save(QString(SONVALE_UI_TEST_OUTPUT) + "/dialog_" + name + ".png");
  }
}

}  // namespace
}  // namespace sonvale
