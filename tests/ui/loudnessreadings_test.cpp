// The loudness dialog's readings: the measured loudness of what the effect will act on and the peak the
// result will have at the target, measured off the user-interface thread while the dialog is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "docfixture.h"
#include "effects/effectcommands.h"
#include "effects/loudnessmeasure.h"
#include "effects/volumeeffects.h"
#include "ui/dialogs/effects/effectdialogs.h"
#include "ui/dialogs/effects/paramspinbox.h"
#include "ui/dialogs/effects/volumedialogs.h"

namespace sonvale {
namespace {

// Samples a sine of frequency hz at 44,100 Hz with peak amplitude level. For example, Sine(44100,
// 1000, 0.5) is one second of a 1 kHz tone peaking at 0.5.
std::vector<float> Sine(int64_t frames, double hz, double level) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int64_t f = 0; f < frames; ++f) s[f] = static_cast<float>(level * std::sin(2 * M_PI * hz * f / 44100));
  return s;
}

// One fixed decimal, the form the dialog's labels are compared in; for example, -23.04 gives
// "-23.0".
QString OneDecimal(double value) {
  return QString::number(value, 'f', 1);
}

class LoudnessReadingsTest : public testing::DocumentTest {
 protected:
  // Shows the loudness dialog for `document`; `act` runs once it is up and must close it.
  bool Run(Twavefile& document, bool hasSelection, const std::function<void(Tloudnesssettings&)>& act) {
    // The effect covers the whole document. dialogs_.Run blocks in the modal dialog until act
    // closes it. Here its result is true after OK and false after Cancel.
    auto effect = MakeEffect(TEffectCommand::LoudnessNormalize, document.EffectContext(), document.Length);
    bool acted = false;
    // Queued before the dialog starts its measure, so `act` sees the dialog before any reading.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Tloudnesssettings*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      acted = true;
      act(*dialog);
      if (dialog->isVisible()) dialog->reject();  // an assertion ended `act` early: do not hang
    });
    const bool ok = dialogs_.Run(*effect, hasSelection, {});
    EXPECT_TRUE(acted) << "the dialog was never shown";
    return ok;
  }

  // Polls for up to 60 s until the label leaves "Measuring..."; false if it never does.
  static bool Measured(const Tloudnesssettings& dialog) {
    return QTest::qWaitFor(
        [&] { return dialog.Readings()->MeasuredLabel()->text() != QStringLiteral("Measuring..."); }, 60000);
  }

  // Selecting all first makes the typed text replace the old target rather than add to it. Return
  // commits the value as a person would.
  static void TypeTarget(Tloudnesssettings& dialog, const QString& lufs) {
    TParamSpinBox* box = dialog.PercentEdit();
    box->selectAll();
    QTest::keyClicks(box, lufs);
    QTest::keyClick(box, Qt::Key_Return);
  }

  TEffectDialogs dialogs_;
};

TEST_F(LoudnessReadingsTest, ShowTheMeasureAndThePeakAfterAsTheTargetMoves) {
  auto document = MakeDocument(Sine(44100 * 4, 1000, 0.5), 1);
  // The reference reading is taken directly on the same full range, to be compared with what the
  // dialog measures off-thread.
  const TLoudnessReading expected = *MeasureLoudness(*document->Store(), kAllChannels, {0, document->Length});
  ASSERT_TRUE(expected.hasLoudness);
  // The peak in dBFS: a 0.5 peak gives about -6.02.
  const double peakDb = 20 * std::log10(expected.peak);
  EXPECT_TRUE(Run(*document, false, [&](Tloudnesssettings& dialog) {
    TLoudnessReadings& readings = *dialog.Readings();
    EXPECT_TRUE(readings.isVisible());
    EXPECT_EQ(readings.MeasuredLabel()->text(), "Measuring...");
    EXPECT_EQ(readings.PeakLabel()->text(), "");
    EXPECT_FALSE(readings.ClipWarning()->isVisible());
    ASSERT_TRUE(Measured(dialog));
    EXPECT_EQ(readings.MeasuredLabel()->text(), "Measured: " + OneDecimal(expected.lufs) + " LUFS");

    TypeTarget(dialog, QStringLiteral("-23"));
    // The bar holds the target in tenths of a LUFS: -23 becomes -230.
    EXPECT_EQ(dialog.PercentBar()->value(), -230);
    EXPECT_TRUE(readings.PeakLabel()->isVisible());
    EXPECT_FALSE(readings.ClipWarning()->isVisible());
    // The gain is the target minus the measured loudness, so the peak after is peakDb + (-23 -
    // lufs).
    EXPECT_EQ(readings.PeakLabel()->text(),
              "Peak after: " + OneDecimal(peakDb - 23.0 - expected.lufs) + " dBFS");

    // -140 on the bar is a target of -14.0 LUFS.
    dialog.PercentBar()->setValue(-140);  // the bar moves the reading too
    EXPECT_EQ(readings.PeakLabel()->text(),
              "Peak after: " + OneDecimal(peakDb - 14.0 - expected.lufs) + " dBFS");

    // About +2 dB over full scale: the warning replaces the peak.
    TypeTarget(dialog, QStringLiteral("-1"));
    EXPECT_FALSE(readings.PeakLabel()->isVisible());
    ASSERT_TRUE(readings.ClipWarning()->isVisible());
    const QString warning = readings.ClipWarning()->text();
    const QString prefix = QStringLiteral("The result will clip: peak +");
    ASSERT_TRUE(warning.startsWith(prefix)) << warning.toStdString();
    ASSERT_TRUE(warning.endsWith(" dBFS")) << warning.toStdString();
    // Drops the prefix and the 5 characters of " dBFS" to parse the number between them.
    const double shown = warning.mid(prefix.size(), warning.size() - prefix.size() - 5).toDouble();
    const double over = peakDb - 1.0 - expected.lufs;
    // Together with the next check, this accepts only a value at or above the exact overshoot and
    // under a tenth above it, so the shown peak never understates the clipping.
    EXPECT_GE(shown, over);
    EXPECT_LT(shown, over + 0.1 + 1e-9);
    TypeTarget(dialog, QStringLiteral("-23"));  // and back under full scale
    EXPECT_TRUE(readings.PeakLabel()->isVisible());
    EXPECT_FALSE(readings.ClipWarning()->isVisible());
    dialog.OkButton()->click();
  }));
}

// The selection is what the effect acts on, so it is what is measured.
TEST_F(LoudnessReadingsTest, MeasureTheSelectionWhenThereIsOne) {
  // Three seconds at a 0.9 peak followed by three at 0.05, so the two halves measure clearly
  // apart.
  constexpr int64_t kHalf = 44100 * 3;
  std::vector<float> samples = Sine(kHalf, 440, 0.9);
  const std::vector<float> quiet = Sine(kHalf, 440, 0.05);
  samples.insert(samples.end(), quiet.begin(), quiet.end());
  auto document = MakeDocument(samples, 1);
  // The selection's end is inclusive (2*kHalf-1), matching the half-open range {kHalf, 2*kHalf}
  // measured below.
  document->View().SetSelection(true, kHalf, 2 * kHalf - 1);
  const auto whole = MeasureLoudness(*document->Store(), kAllChannels, {0, 2 * kHalf});
  const auto selected = MeasureLoudness(*document->Store(), kAllChannels, {kHalf, 2 * kHalf});
  ASSERT_TRUE(whole && selected);
  // Without this difference the two passes could not tell the selection from the whole document.
  ASSERT_NE(OneDecimal(whole->lufs), OneDecimal(selected->lufs));
  for (const bool hasSelection : {true, false}) {
    SCOPED_TRACE(hasSelection);
    const double lufs = hasSelection ? selected->lufs : whole->lufs;
    Run(*document, hasSelection, [&](Tloudnesssettings& dialog) {
      ASSERT_TRUE(Measured(dialog));
      EXPECT_EQ(dialog.Readings()->MeasuredLabel()->text(), "Measured: " + OneDecimal(lufs) + " LUFS");
      dialog.CancelButton()->click();
    });
  }
}

// Closing the dialog at once stops the measure; nothing of it reaches the dialog afterwards, when it shows
// another document's reading.
TEST_F(LoudnessReadingsTest, ClosingWhileMeasuringDropsTheReading) {
  // Sixty seconds of stereo, so the measure is still running when Cancel is clicked. The filler
  // writes n interleaved frames, two samples each.
  auto longer = MakeFilledDocument(44100 * 60, 2, [](int64_t from, int64_t n, float* out) {
    for (int64_t i = 0; i < 2 * n; ++i)
      out[i] = 0.9f * static_cast<float>(std::sin(0.05 * double(from * 2 + i)));
  });
  auto quiet = MakeDocument(Sine(44100 * 3, 440, 0.05), 1);
  const auto expected = MeasureLoudness(*quiet->Store(), kAllChannels, {0, quiet->Length});
  ASSERT_TRUE(expected && expected->hasLoudness);
  const QString quietText = "Measured: " + OneDecimal(expected->lufs) + " LUFS";

  // The same dialog object is read after both runs, so a late reading from the first measure would
  // show in it.
  Tloudnesssettings& dialog = dialogs_.Dialog<Tloudnesssettings>();
  EXPECT_FALSE(Run(*longer, false, [](Tloudnesssettings& d) { d.CancelButton()->click(); }));
  QCoreApplication::processEvents();
  // The cancelled measure's result never replaced the label.
  EXPECT_EQ(dialog.Readings()->MeasuredLabel()->text(), "Measuring...");

  Run(*quiet, false, [&](Tloudnesssettings& d) {
    ASSERT_TRUE(Measured(d));
    EXPECT_EQ(d.Readings()->MeasuredLabel()->text(), quietText);
    d.CancelButton()->click();
  });
  // Handles pending events, so a reading still queued from the first measure would land before the
  // check.
  QTest::qWait(0);
  EXPECT_EQ(dialog.Readings()->MeasuredLabel()->text(), quietText);
}

TEST_F(LoudnessReadingsTest, SomethingTooQuietHasNoPeakAfter) {
  // A peak of 1e-6, about -120 dBFS, for which the dialog reports no loudness and so shows no peak
  // after.
  auto faint = MakeDocument(Sine(44100 * 2, 440, 1e-6), 1);
  Run(*faint, false, [&](Tloudnesssettings& dialog) {
    ASSERT_TRUE(Measured(dialog));
    EXPECT_EQ(dialog.Readings()->MeasuredLabel()->text(), "Measured: too quiet to measure");
    EXPECT_EQ(dialog.Readings()->PeakLabel()->text(), "");
    EXPECT_FALSE(dialog.Readings()->ClipWarning()->isVisible());
    dialog.CancelButton()->click();
  });
}

}  // namespace
}  // namespace sonvale
