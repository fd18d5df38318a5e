// The "Frequency Analysis" window over real documents of generated tones (its analysis runs, Update with new
// choices, the read-out, resizing) and the "CUE finding" dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "ui/dialogs/edit/autocuedialog.h"
#include "docfixture.h"
#include "ui/dialogs/frequency/frequencyform.h"
#include "ui/dialogs/frequency/frequencydrawing.h"
#include "ui/dialogs/frequency/frequencypicture.h"

namespace sonvale {
namespace {

constexpr int kRate = 44100;

// `frames` of mono audio: a sum of sines (frequency, amplitude) plus uniform noise of `noise` amplitude from
// a fixed generator.
std::vector<float> Tones(int64_t frames, std::vector<std::pair<double, double>> tones, double noise = 0) {
  std::vector<float> samples(static_cast<size_t>(frames));
  uint32_t state = 12345;
  for (size_t i = 0; i < samples.size(); ++i) {
    double v = 0;
    for (const auto& [hz, amplitude] : tones)
      v += amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate);
    state = state * 1664525u + 1013904223u;
    v += noise * (static_cast<double>(state >> 8) / (1 << 23) - 1.0);
    samples[i] = static_cast<float>(v);
  }
  return samples;
}

// The level (dB) at the bin nearest `hz`, and the frequency of the loudest bin.
double LevelAt(const TSpectrum& spectrum, double hz) {
  return -spectrum.Attenuation(static_cast<int>(std::lround(hz * spectrum.Size() / spectrum.SampleRate())));
}
double PeakHz(const TSpectrum& spectrum) {
  int best = 0;
  for (int k = 1; k < spectrum.Bins(); ++k)
    if (spectrum.Attenuation(k) < spectrum.Attenuation(best)) best = k;
  return static_cast<double>(best) * spectrum.SampleRate() / spectrum.Size();
}

void MoveMouse(QWidget& widget, QPoint pos) {
  QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget.mapToGlobal(QPointF(pos)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &move);
}

bool HasCurve(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == kSpectrumCurve) return true;
  return false;
}

// The testing host confirms each analysis as it comes, as the editor's host does: the form's choices travel
// with the analysis it starts.
class FrequencyFormTest : public testing::DocumentTest {
 protected:
  TFrequencyForm form_;
};

TEST_F(FrequencyFormTest, TheChoicesLoadAndReadBackAndGoWithTheAnalysis) {
  struct TCase {
    TFrequencyChoice load;
    TFrequencyChoice value;  // a choice the window does not offer leaves that part as it was
  };
  const TCase cases[] = {
      {{32, 0}, {32, 0}},
      {{32768, 3}, {32768, 3}},
      {{4096, 1}, {4096, 1}},
      {{1000, 2}, {4096, 2}},                  // not a power of two
      {{65536, kSpectrumWindows}, {4096, 2}},  // past both lists
      {{1024, -1}, {1024, 2}},
  };
  auto document = MakeDocument(Tones(8192, {{1000, 0.5}}), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.load.fftSize) + " " + std::to_string(c.load.windowType));
    form_.Load(c.load);
    EXPECT_EQ(form_.Value(), c.value);
    int size = 0;
    int window = -1;
    host_.configureEffect = [&](TEffect& effect) {
      const auto& analyzer = dynamic_cast<TFrequencyAnalyzer&>(effect);
      size = analyzer.fftSize;
      window = analyzer.windowType;
    };
    ASSERT_TRUE(form_.Analyze(*document, {}));
    EXPECT_EQ(size, c.value.fftSize);
    EXPECT_EQ(window, c.value.windowType);
    EXPECT_EQ(form_.Spectrum().Size(), c.value.fftSize);
  }
}

// The run's progress display keeps events flowing; an analysis asked for then (Update, or the command on
// another document) must not start a second run into the spectrum being filled, nor take the form's document.
// The form takes analyses again once the run is over.
TEST_F(FrequencyFormTest, AnAnalysisAskedForDuringTheFormsOwnRunStartsNothing) {
  auto document = MakeDocument(Tones(8192, {{1000, 0.5}}), 1);
  auto other = MakeDocument(Tones(8192, {{3000, 0.5}}), 1);
  int setups = 0;
  bool inner = true;
  bool analysingDuring = false;
  host_.configureEffect = [&](TEffect&) {
    if (++setups > 1) return;
    analysingDuring = form_.Analysing();
    inner = form_.Analyze(*other, {});
    form_.UpdateButton()->click();
  };
  ASSERT_TRUE(form_.Analyze(*document, {}));
  EXPECT_TRUE(analysingDuring);
  EXPECT_FALSE(inner);
  EXPECT_EQ(setups, 1);
  EXPECT_FALSE(form_.Analysing());
  EXPECT_EQ(form_.Document(), document.get());
  EXPECT_NEAR(PeakHz(form_.Spectrum()), 1000, kRate / 1024.0);
  form_.UpdateButton()->click();
  EXPECT_EQ(setups, 2);
}

TEST_F(FrequencyFormTest, UpdateAnalysesTheSameRangeAgainWithTheNewSizeAndWindow) {
  // 1 kHz, then 5 kHz; the selection is the second part, whole frames of every size (a zero-padded last
  // frame would spread the tone over the whole spectrum whatever the window).
  constexpr int64_t kPart = 65536;
  std::vector<float> samples = Tones(kPart, {{1000, 0.5}});
  const std::vector<float> later = Tones(kPart, {{5000, 0.5}});
  samples.insert(samples.end(), later.begin(), later.end());
  auto document = MakeDocument(samples, 1);
  ASSERT_TRUE(form_.Analyze(*document, {true, kPart, 2 * kPart - 1}));
  EXPECT_EQ(host_.captions.back(), "Performing Frequency Analysis...");
  ASSERT_TRUE(form_.Spectrum().Ready());
  EXPECT_EQ(form_.Spectrum().Size(), 1024);  // the window's defaults: 1024, Hanning
  EXPECT_NEAR(PeakHz(form_.Spectrum()), 5000, kRate / 1024.0);
  EXPECT_LT(LevelAt(form_.Spectrum(), 1000), -80);

  const struct {
    const char* size;
    const char* window;
    bool farLeakage;  // whether 5 kHz still shows a kilohertz away
  } choices[] = {{"8192", "Rectangular", true}, {"16384", "BlackmanHarris", false}, {"32", "Hanning", true}};
  for (const auto& choice : choices) {
    SCOPED_TRACE(std::string(choice.size) + " " + choice.window);
    form_.FftSizeCombo()->setCurrentText(choice.size);
    form_.WindowCombo()->setCurrentText(choice.window);
    form_.UpdateButton()->click();
    const TSpectrum& spectrum = form_.Spectrum();
    ASSERT_TRUE(spectrum.Ready());
    EXPECT_EQ(spectrum.Size(), std::atoi(choice.size));
    EXPECT_NEAR(PeakHz(spectrum), 5000, static_cast<double>(kRate) / spectrum.Size());
    // 5 kHz falls between bins at these sizes, so the window decides how far its power spreads.
    if (choice.farLeakage) {
      EXPECT_GT(LevelAt(spectrum, 6500), -85);
    } else {
      EXPECT_LT(LevelAt(spectrum, 6500), -100);
      EXPECT_LT(LevelAt(spectrum, 1000), -100);  // still the stored range: the first second is not in it
    }
  }
}

TEST_F(FrequencyFormTest, TheReadOutFollowsTheMouseOverTheFinishedSpectrumOnly) {
  auto document = MakeDocument(Tones(kRate / 2, {{5000, 0.5}}), 1);
  form_.resize(620, 400);
  form_.show();
  TSpectrumPicture& picture = *form_.Picture();
  MoveMouse(picture, {200, 50});
  EXPECT_EQ(form_.ReadoutLabel()->text(), "0:0");  // nothing analysed yet

  ASSERT_TRUE(form_.Analyze(*document, {}));
  // The column of 5 kHz: 38 + (width - 38) * 5000 / 22050.
  const int x = 38 + static_cast<int>(std::lround((picture.width() - 38) * 5000.0 / 22050));
  MoveMouse(picture, {x, 50});
  const QString over = form_.ReadoutLabel()->text();
  const int hz = over.section("Hz / ", 0, 0).toInt();
  EXPECT_NEAR(hz, 5000, 30) << over.toStdString();
  EXPECT_TRUE(over.endsWith("dB")) << over.toStdString();
  const double level = over.section("Hz / ", 1).chopped(2).toDouble();
  EXPECT_NEAR(level, -6.02 - 1.4, 1.5) << over.toStdString();  // a Hanning window's loss between bins

  MoveMouse(picture, {20, 50});                         // over the level labels
  MoveMouse(picture, {x + 40, picture.height() - 10});  // over the frequency labels
  EXPECT_EQ(form_.ReadoutLabel()->text(), over);
}

TEST_F(FrequencyFormTest, ACancelledRunLeavesOnlyTheGridAndNoReadOut) {
  auto document = MakeDocument(Tones(2 * kRate, {{440, 0.5}}), 1);
  form_.resize(620, 400);
  form_.show();
  ASSERT_TRUE(form_.Analyze(*document, {}));
  EXPECT_TRUE(HasCurve(form_.Picture()->grab().toImage()));

  const bool modified = document->Modified;
  host_.cancelAtProgress = 0;
  form_.UpdateButton()->click();
  EXPECT_FALSE(form_.Spectrum().Ready());
  EXPECT_FALSE(HasCurve(form_.Picture()->grab().toImage()));
  const QString before = form_.ReadoutLabel()->text();
  MoveMouse(*form_.Picture(), {200, 50});
  EXPECT_EQ(form_.ReadoutLabel()->text(), before);
  EXPECT_EQ(document->Modified, modified);
  EXPECT_EQ(document->UndoStack().Count(), 0);
}

TEST_F(FrequencyFormTest, ResizingDrawsThePictureAtTheNewSize) {
  auto document = MakeDocument(Tones(kRate / 2, {{2000, 0.5}, {9000, 0.25}}), 1);
  form_.show();
  ASSERT_TRUE(form_.Analyze(*document, {}));
  for (const QSize size : {QSize(620, 400), QSize(1000, 640)}) {
    SCOPED_TRACE(size.width());
    form_.resize(size);
    QApplication::processEvents();
    const QImage image = form_.Picture()->grab().toImage();
    ASSERT_GT(image.width(), 300);
    // The frequency axis lies 20 px above the bottom, whatever the height.
    const int axis = image.height() - kSpectrumAxisHeight;
    EXPECT_EQ(image.pixelColor(image.width() / 2 + 3, axis), kSpectrumAxis);
    EXPECT_EQ(image.pixelColor(image.width() - 1, axis), kSpectrumAxis);
    // The 9 kHz tone (-12 dB) peaks in its column, on the level scale of this height.
    const int x = 38 + static_cast<int>(std::lround((image.width() - 38) * 9000.0 / 22050));
    const int y = axis * 15 / 100;  // -15 dB
    bool peak = false;
    for (int dx = -1; dx <= 1; ++dx) peak = peak || image.pixelColor(x + dx, y).blue() > 200;
    EXPECT_TRUE(peak);
    EXPECT_LT(image.pixelColor(x + 8, y).blue(), 150);  // the peak is narrow
    // The grid's lines are where the grid of this width puts them.
    for (const TFrequencyLine& line : FrequencyGrid(kRate, image.width()))
      EXPECT_EQ(image.pixelColor(line.x, 2), kSpectrumGrid) << line.x;
  }
}

TEST_F(FrequencyFormTest, TheCommandShowsTheWindowOnlyWhenTheAnalysisRanAndForgetsTheDocumentAfter) {
  auto document = MakeDocument(Tones(kRate / 2, {{440, 0.5}}), 1);
  bool shown = false;
  Twavefile* during = nullptr;
  QTimer::singleShot(0, &form_, [&] {
    shown = form_.isVisible();
    during = form_.Document();
    form_.reject();
  });
  ShowFrequencyAnalysis(form_, *document, {});
  EXPECT_TRUE(shown);
  EXPECT_EQ(during, document.get());
  EXPECT_EQ(form_.Document(), nullptr);
  EXPECT_TRUE(form_.Spectrum().Ready());

  // No channel selected: the warning, no analysis and no window.
  document->FChannelMask = 0;
  shown = false;
  QTimer fallback;  // closes the window should it open, so that the check fails instead of hanging
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, &form_, [&] {
    shown = form_.isVisible();
    form_.reject();
  });
  fallback.start(0);
  ShowFrequencyAnalysis(form_, *document, {});
  QApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_FALSE(host_.messages.empty());
  EXPECT_EQ(form_.Document(), nullptr);
}

TEST_F(FrequencyFormTest, PictureOfTwoTonesInNoise) {
  auto document = MakeDocument(Tones(3 * kRate, {{440, 0.5}, {3000, 0.1}}, 0.01), 1);
  form_.resize(620, 400);
  form_.show();
  form_.FftSizeCombo()->setCurrentText("4096");
  ASSERT_TRUE(form_.Analyze(*document, {}));
  const QImage picture = form_.grab().toImage();
  EXPECT_FALSE(picture.isNull());
  picture.save(QStringLiteral(SONVALE_UI_TEST_OUTPUT "/frequency_form.png"));
  // Both tones stand out of the noise floor.
  EXPECT_NEAR(LevelAt(form_.Spectrum(), 440), -6.02, 1.5);
  EXPECT_NEAR(LevelAt(form_.Spectrum(), 3000), -20, 1.5);
  EXPECT_LT(LevelAt(form_.Spectrum(), 10000), -50);
}

TEST(AutoCueDialog, TheBarWritesItsPositionIntoTheEdit) {
  TAutoCueDialog dialog([](TMessageKind, const std::string&, const std::string&) { FAIL() << "no message"; });
  EXPECT_EQ(dialog.windowTitle(), "CUE finding");
  EXPECT_EQ(dialog.PercentBar()->minimum(), 1);
  EXPECT_EQ(dialog.PercentBar()->maximum(), 100);
  EXPECT_EQ(dialog.PercentEdit()->text(), "95");
  EXPECT_EQ(dialog.Threshold(), 95);
  dialog.show();
  dialog.grab().save(QStringLiteral(SONVALE_UI_TEST_OUTPUT "/dialog_autocue.png"));
  for (int position : {1, 37, 100}) {
    dialog.PercentBar()->setValue(position);
    EXPECT_EQ(dialog.PercentEdit()->text(), QString::number(position));
    EXPECT_EQ(dialog.Threshold(), position);
  }
  dialog.PercentBar()->setValue(0);  // outside the bar's range: held at its end
  EXPECT_EQ(dialog.PercentEdit()->text(), "1");

  dialog.OkButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace sonvale
