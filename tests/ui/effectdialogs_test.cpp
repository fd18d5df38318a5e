// The effect dialogs: the values each sends, Reset, values kept between uses, the preview that routes the
// document's playback through the effect (with a real player), bypass, and one effect applied end to end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "audio/player.h"
#include "docfixture.h"
#include "effects/dynamicseffects.h"
#include "effects/effectcommands.h"
#include "effects/fadeeffect.h"
#include "effects/filtereffects.h"
#include "effects/repaireffects.h"
#include "effects/volumeeffects.h"
#include "soundserver.h"
#include "ui/dialogs/effects/barsform.h"
#include "ui/dialogs/effects/effectdialogs.h"
#include "ui/dialogs/effects/fadedialog.h"
#include "ui/dialogs/effects/filterdialogs.h"
#include "ui/dialogs/effects/plotframe.h"
#include "ui/dialogs/effects/smoothdialog.h"
#include "ui/dialogs/effects/volumedialogs.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

std::vector<float> Sine(int64_t frames, double hz, float level = 0.5f, int rate = 44100) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int64_t f = 0; f < frames; ++f) s[f] = level * static_cast<float>(std::sin(2 * M_PI * hz * f / rate));
  return s;
}

double Rms(const float* s, int64_t n) {
  double sum = 0;
  for (int64_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(n));
}

class EffectDialogTest : public testing::DocumentTest {
 protected:
  // Shows the effect's dialog; `act` runs once the dialog is up and must close it.
  bool Run(TEffect& effect, const std::function<void(TEffectForm&)>& act, TEffectPreview preview = {}) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* form = qobject_cast<TEffectForm*>(QApplication::activeModalWidget());
      if (form == nullptr || acted) return;
      acted = true;
      poll.stop();
      act(*form);
      if (form->isVisible()) form->reject();  // an assertion ended `act` early: do not hang
    });
    poll.start();
    const bool ok = dialogs_.Run(effect, false, preview);
    EXPECT_TRUE(acted) << "the dialog was never shown";
    return ok;
  }

  // Runs the player's hand-overs and Qt's events until `done` holds or `seconds` pass.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60.0) {  // the limit only guards a hang
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      host_.ProcessOne(2);
      QCoreApplication::processEvents();
    }
    return true;
  }

  std::unique_ptr<TEffect> Make(TEffectCommand command, Twavefile& document) {
    return MakeEffect(command, document.EffectContext(), document.Length);
  }

  static void Save(QWidget& widget, const QString& name) {
    widget.grab().save(QStringLiteral(SONVALE_UI_TEST_OUTPUT "/effect-%1.png").arg(name));
  }

  TEffectDialogs dialogs_;
};

// Every command whose effect asks for parameters has a dialog with its caption, and the preview button only
// where the effect can be heard while it is set.
TEST_F(EffectDialogTest, EachEffectShowsItsOwnDialog) {
  struct TCase {
    TEffectCommand command;
    const char* caption;
    bool preview;
    const char* file;
  };
  const TCase cases[] = {
      {TEffectCommand::Normalize, "Normalization", false, "normalize"},
      {TEffectCommand::LoudnessNormalize, "Loudness", false, "loudness"},
      {TEffectCommand::ChangeVolume, "Change Volume", false, "volume"},
      {TEffectCommand::FadeIn, "Fade", false, "fade"},
      {TEffectCommand::ApplyFilter, "Biquad Filter", true, "filter"},
      {TEffectCommand::Equalize, "1/3 Octave Graphic Equalizer", true, "equalizer"},
      {TEffectCommand::Smooth, "Smooth", false, "smooth"},
      {TEffectCommand::NoiseGate, "Noise Gate", true, "gate"},
      {TEffectCommand::Limiter, "Limiter", true, "limiter"},
      {TEffectCommand::Compressor, "Dynamic Compressor", true, "compressor"},
      {TEffectCommand::Declick, "Declicker", true, "declicker"},
  };
  auto document = MakeDocument(Sine(4410, 440), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.caption);
    auto effect = Make(c.command, *document);
    QString caption;
    bool preview = false;
    const bool ok = Run(*effect, [&](TEffectForm& form) {
      caption = form.windowTitle();
      preview = form.PreviewButton()->isVisible();
      EXPECT_EQ(form.OkButton()->text(), "Apply");
      EXPECT_EQ(form.CancelButton()->text(), "Cancel");
      EXPECT_EQ(form.EffectGroup()->title(), "  Settings    ");
      Save(form, QString::fromUtf8(c.file));
      form.CancelButton()->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(preview, c.preview);
  }
  // The parameterless transforms need no dialog; every other command has one.
  for (const TEffectCommand command : kEffectCommands) {
    auto effect = Make(command, *document);
    const bool parameterless = command == TEffectCommand::Invert || command == TEffectCommand::Reverse;
    EXPECT_EQ(EffectDialogRegistry().Find(*effect) != nullptr, !parameterless) << static_cast<int>(command);
  }
}

// A new effect receives the dialog's current values before the dialog shows, and the values the user set
// stay in the dialog for the next use.
TEST_F(EffectDialogTest, TheEffectGetsTheDialogsValuesBeforeItShowsAndTheyLastBetweenUses) {
  auto document = MakeDocument(Sine(4410, 440), 1);
  auto first = Make(TEffectCommand::NoiseGate, *document);
  auto& gate = static_cast<TNGFilter&>(*first);
  gate.positions = {1, 1, 1, 1};  // not the dialog's: the dialog must overwrite them
  ASSERT_TRUE(Run(gate, [&](TEffectForm& form) {
    auto& bars = static_cast<TBarsForm&>(form);
    EXPECT_EQ(gate.positions, (std::array<int, 4>{500, 1000, -450, 0}));
    EXPECT_EQ(bars.Edit(0)->text(), "50.0 ms");
    EXPECT_EQ(bars.Edit(2)->text(), "-45.0 dB");
    bars.Bar(2)->setValue(-200);
    EXPECT_EQ(gate.positions[2], -200);
    EXPECT_EQ(bars.Edit(2)->text(), "-20.0 dB");
    form.OkButton()->click();
  }));
  auto second = Make(TEffectCommand::NoiseGate, *document);
  auto& next = static_cast<TNGFilter&>(*second);
  EXPECT_EQ(next.positions[2], -450);  // a fresh effect starts from its own defaults ...
  Run(next, [&](TEffectForm& form) {
    EXPECT_EQ(next.positions[2], -200);  // ... and the dialog hands it the kept value before showing
    EXPECT_EQ(static_cast<TBarsForm&>(form).Edit(2)->text(), "-20.0 dB");
    form.CancelButton()->click();
  });

  // The equalizer's DSP itself has the kept curve: a band raised in one use is heard in the next.
  const std::vector<float> tone = Sine(8192, 1000, 0.1f);
  auto raise = Make(TEffectCommand::Equalize, *document);
  ASSERT_TRUE(Run(*raise, [&](TEffectForm& form) {
    static_cast<Teqsettings&>(form).Bar(18)->setValue(-120);  // 1.0K to its top: +12 dB
    form.OkButton()->click();
  }));
  auto probe = Make(TEffectCommand::Equalize, *document);
  std::vector<float> out(tone.size());
  Run(*probe, [&](TEffectForm& form) {
    probe->Process(tone.data(), out.data(), static_cast<int64_t>(tone.size()));
    form.CancelButton()->click();
  });
  const double gainDb = 20 * std::log10(Rms(out.data() + 4096, 4096) / Rms(tone.data() + 4096, 4096));
  EXPECT_NEAR(gainDb, 12.0, 1.5);
  // Put the curve back for the other tests of this run.
  auto flat = Make(TEffectCommand::Equalize, *document);
  Run(*flat, [](TEffectForm& form) {
    form.ResetButton()->click();
    form.OkButton()->click();
  });
}

// The dialogs without preview: the effect takes the controls when Apply closes the dialog, and Cancel runs
// nothing.
TEST_F(EffectDialogTest, ApplyHandsTheControlsToTheEffect) {
  struct TCase {
    TEffectCommand command;
    const char* bar;
    int position;
    const char* edit;
    const char* shown;    // the value box
    const char* caption;  // the bar's label
    std::function<int(TEffect&)> taken;
  };
  const TCase cases[] = {
      {TEffectCommand::Normalize, "PercentBar", 80, "percentEdit", "80 %", "Volume (%)",
       [](TEffect& e) { return static_cast<TNormalize&>(e).percent; }},
      {TEffectCommand::ChangeVolume, "PercentBar", 173, "percentEdit", "173 %", "Volume (%)",
       [](TEffect& e) { return static_cast<TAmplify&>(e).percent; }},
      {TEffectCommand::LoudnessNormalize, "PercentBar", -231, "percentEdit", "-23.1 LUFS",
       "Target loudness (LUFS)", [](TEffect& e) { return static_cast<TLoudness&>(e).position; }},
      {TEffectCommand::Smooth, "lengthBar", 17, "lengthEdit", "17",
       "Length (smpl):", [](TEffect& e) { return static_cast<TSmooth&>(e).length; }},
  };
  auto document = MakeDocument(Sine(4410, 440), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.bar);
    auto effect = Make(c.command, *document);
    const int before = c.taken(*effect);
    QString shown, caption;
    EXPECT_FALSE(Run(*effect, [&](TEffectForm& form) {
      form.findChild<QSlider*>(c.bar)->setValue(c.position);
      form.CancelButton()->click();
    }));
    EXPECT_EQ(c.taken(*effect), before);
    EXPECT_TRUE(Run(*effect, [&](TEffectForm& form) {
      auto* bar = form.findChild<QSlider*>(c.bar);
      EXPECT_EQ(bar->value(), c.position);  // kept from the cancelled use
      shown = form.findChild<QDoubleSpinBox*>(c.edit)->text();
      for (const QLabel* label : form.findChildren<QLabel*>())
        if (label->buddy() == bar) caption = label->text();
      form.OkButton()->click();
    }));
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(c.taken(*effect), c.position);
  }
  auto normalize = Make(TEffectCommand::Normalize, *document);
  Run(*normalize, [](TEffectForm& form) {
    form.findChild<QCheckBox*>("dcoffset")->setChecked(true);
    form.OkButton()->click();
  });
  EXPECT_TRUE(static_cast<TNormalize&>(*normalize).removeDc);
  EXPECT_FALSE(static_cast<TNormalize&>(*normalize).independent);

  // The fade dialog draws the curve of the fade being set up and hands the chosen curve over.
  for (const bool in : {true, false}) {
    auto fade =
        MakeEffect(in ? TEffectCommand::FadeIn : TEffectCommand::FadeOut, document->EffectContext(), 1000);
    Run(*fade, [&](TEffectForm& form) {
      auto& dialog = static_cast<Tfadesettings&>(form);
      dialog.CurveBox()->setCurrentIndex(6);  // quadratic
      const std::vector<float>& gains = dialog.Viz().Gains();
      ASSERT_EQ(gains.size(), static_cast<size_t>(dialog.Image()->width() - 38));
      const float middle = gains[gains.size() / 2];
      EXPECT_NEAR(middle, 0.25, 0.02);  // (1/2)² whichever the direction
      EXPECT_LT(in ? gains.front() : gains.back(), 0.01f);
      form.OkButton()->click();
    });
    EXPECT_EQ(static_cast<TFade&>(*fade).curve, 6);
  }
}

// Each dialog takes a plain value and gives it back, every number held to its control's range; nothing here
// touches a control.
TEST_F(EffectDialogTest, EachDialogGivesBackTheValueItWasLoadedWithHeldToItsRange) {
  struct TPercentCase {
    const char* dialog;
    TPercentForm& form;
    int load;
    int value;
  };
  const TPercentCase percents[] = {
      {"volume", dialogs_.Dialog<Tamplifysettings>(), 173, 173},
      {"volume", dialogs_.Dialog<Tamplifysettings>(), 0, 1},
      {"volume", dialogs_.Dialog<Tamplifysettings>(), 500, 200},
      {"loudness", dialogs_.Dialog<Tloudnesssettings>(), -231, -231},
      {"loudness", dialogs_.Dialog<Tloudnesssettings>(), 10, 0},
      {"loudness", dialogs_.Dialog<Tloudnesssettings>(), -999, -400},
      {"smooth", dialogs_.Dialog<Tsmoothsettings>(), 17, 17},
      {"smooth", dialogs_.Dialog<Tsmoothsettings>(), 1, 2},
      {"smooth", dialogs_.Dialog<Tsmoothsettings>(), 81, 80},
  };
  for (const TPercentCase& c : percents) {
    c.form.Load(c.load);
    EXPECT_EQ(c.form.Value(), c.value) << c.dialog << " " << c.load;
  }

  auto& normalize = dialogs_.Dialog<Tnormalizesettings>();
  const std::pair<TNormalizeValue, TNormalizeValue> normalizes[] = {
      {{80, true, false}, {80, true, false}},
      {{1, false, true}, {1, false, true}},
      {{150, true, true}, {100, true, true}},
      {{0, false, false}, {1, false, false}},
  };
  for (const auto& [load, value] : normalizes) {
    normalize.Load(load);
    EXPECT_EQ(normalize.Value(), value) << load.percent;
  }

  // A curve the list does not have leaves the chosen one.
  auto& fade = dialogs_.Dialog<Tfadesettings>();
  const std::pair<int, int> curves[] = {{6, 6}, {15, 15}, {0, 0}, {16, 0}, {-1, 0}};
  for (const auto& [load, value] : curves) {
    fade.Load(load);
    EXPECT_EQ(fade.Value(), value) << load;
  }

  auto& filter = dialogs_.Dialog<Tfiltersettings>();
  filter.SetSampleRate(8000);
  const std::pair<TFilterValue, TFilterValue> filters[] = {
      {{6, 1200, 25, -12}, {6, 1200, 25, -12}},
      {{0, 20, 1, -30}, {0, 20, 1, -30}},
      {{9, 99999, 0, 50}, {6, 3999, 1, 30}},
      {{-2, 5, 500, -99}, {0, 20, 100, -30}},
  };
  for (const auto& [load, value] : filters) {
    filter.Load(load);
    EXPECT_EQ(filter.Value(), value) << load.type << " " << load.frequency;
  }

  auto& eq = dialogs_.Dialog<Teqsettings>();
  Teqsettings::TValue curve{};
  Teqsettings::TValue held{};
  for (size_t i = 0; i < curve.size(); ++i) {
    curve[i] = static_cast<int>(i) * 9 - 135;  // from -135 to +135: both ends past the bars'
    held[i] = std::clamp(curve[i], -120, 120);
  }
  eq.Load(curve);
  EXPECT_EQ(eq.Value(), held);

  // The bars take as many positions as they are given, each held to its bar.
  struct TBarsCase {
    const char* dialog;
    TBarsForm& form;
    std::vector<int> load;
    std::vector<int> value;
  };
  const TBarsCase bars[] = {
      {"gate", dialogs_.Dialog<Tngsettings>(), {100, 2000, -300, 150}, {100, 2000, -300, 150}},
      {"gate", dialogs_.Dialog<Tngsettings>(), {0, 9999, -999, 999}, {1, 5000, -600, 300}},
      {"gate", dialogs_.Dialog<Tngsettings>(), {42}, {42, 5000, -600, 300}},
      {"gate", dialogs_.Dialog<Tngsettings>(), {7, 8, 9, 10, 11}, {7, 8, 0, 10}},
      {"limiter", dialogs_.Dialog<Tlimitersettings>(), {500, -100, -200}, {500, -100, -200}},
      {"declicker", dialogs_.Dialog<Tdcsettings>(), {120, 10, 100}, {120, 10, 100}},
  };
  for (const TBarsCase& c : bars) {
    c.form.Load(c.load);
    EXPECT_EQ(c.form.Value(), c.value) << c.dialog << " " << c.load.size();
  }
  auto& compressor = dialogs_.Dialog<Tcompsettings>();
  const std::pair<TCompressorValue, TCompressorValue> compressors[] = {
      {{{-200, 100, 50, 4000, 80, -50}, true}, {{-200, 100, 50, 4000, 80, -50}, true}},
      {{{-900, 400, 0, 0, 0, 900}, false}, {{-500, 300, 1, 10, 10, 200}, false}},
  };
  for (const auto& [load, value] : compressors) {
    compressor.Load(load);
    EXPECT_EQ(compressor.Value(), value) << load.lookAhead;
  }
}

// The value loaded into a dialog is what its effect takes when the dialog closes with Apply.
TEST_F(EffectDialogTest, TheEffectTakesTheDialogsValue) {
  struct TCase {
    TEffectCommand command;
    std::function<void()> load;
    std::function<void(TEffect&)> check;
  };
  auto& eq = dialogs_.Dialog<Teqsettings>();
  Teqsettings::TValue curve{};
  for (size_t i = 0; i < curve.size(); ++i) curve[i] = 120 - static_cast<int>(i) * 8;
  const TCase cases[] = {
      {TEffectCommand::Normalize,
       [&] {
         dialogs_.Dialog<Tnormalizesettings>().Load({61, true, true});
       },
       [](TEffect& e) {
         const auto& n = static_cast<TNormalize&>(e);
         EXPECT_EQ(TNormalizeValue({n.percent, n.removeDc, n.independent}),
                   TNormalizeValue({61, true, true}));
       }},
      {TEffectCommand::ChangeVolume, [&] { dialogs_.Dialog<Tamplifysettings>().Load(37); },
       [](TEffect& e) { EXPECT_EQ(static_cast<TAmplify&>(e).percent, 37); }},
      {TEffectCommand::LoudnessNormalize, [&] { dialogs_.Dialog<Tloudnesssettings>().Load(-90); },
       [](TEffect& e) { EXPECT_EQ(static_cast<TLoudness&>(e).position, -90); }},
      {TEffectCommand::Smooth, [&] { dialogs_.Dialog<Tsmoothsettings>().Load(33); },
       [](TEffect& e) { EXPECT_EQ(static_cast<TSmooth&>(e).length, 33); }},
      {TEffectCommand::FadeOut, [&] { dialogs_.Dialog<Tfadesettings>().Load(11); },
       [](TEffect& e) { EXPECT_EQ(static_cast<TFade&>(e).curve, 11); }},
      {TEffectCommand::ApplyFilter,
       [&] {
         dialogs_.Dialog<Tfiltersettings>().Load({5, 900, 14, -7});
       },
       [](TEffect& e) {
         const auto& f = static_cast<TRBJFilter&>(e);
         EXPECT_EQ(TFilterValue({f.type, f.frequency, f.qPosition, f.gain}), TFilterValue({5, 900, 14, -7}));
       }},
      {TEffectCommand::Equalize, [&] { eq.Load(curve); },
       [&](TEffect& e) { EXPECT_EQ(static_cast<TGEQFilter&>(e).positions, curve); }},
      {TEffectCommand::NoiseGate,
       [&] {
         dialogs_.Dialog<Tngsettings>().Load({20, 30, -100, 40});
       },
       [](TEffect& e) {
         EXPECT_EQ(static_cast<TNGFilter&>(e).positions, (std::array<int, 4>{20, 30, -100, 40}));
       }},
      {TEffectCommand::Limiter,
       [&] {
         dialogs_.Dialog<Tlimitersettings>().Load({900, -30, -60});
       },
       [](TEffect& e) {
         EXPECT_EQ(static_cast<TLimiter&>(e).positions, (std::array<int, 3>{900, -30, -60}));
       }},
      {TEffectCommand::Compressor,
       [&] {
         dialogs_.Dialog<Tcompsettings>().Load({{-100, 50, 20, 500, 40, 10}, false});
       },
       [](TEffect& e) {
         const auto& c = static_cast<TLACompressor&>(e);
         EXPECT_EQ(c.positions, (std::array<int, 6>{-100, 50, 20, 500, 40, 10}));
         EXPECT_FALSE(c.LookAhead);
       }},
      {TEffectCommand::Declick,
       [&] {
         dialogs_.Dialog<Tdcsettings>().Load({50, 60, 700});
       },
       [](TEffect& e) {
         EXPECT_EQ(static_cast<TDeclickerFilter&>(e).positions, (std::array<int, 3>{50, 60, 700}));
       }},
  };
  auto document = MakeDocument(Sine(4410, 440), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    c.load();
    auto effect = Make(c.command, *document);
    EXPECT_TRUE(Run(*effect, [](TEffectForm& form) { form.accept(); }));
    c.check(*effect);
  }
  eq.Load({});  // the flat curve, as the other tests expect the equalizer
}

TEST_F(EffectDialogTest, ResetPutsEveryBarAtItsDefault) {
  struct TCase {
    TEffectCommand command;
    std::vector<int> positions;
    std::vector<const char*> edits;
  };
  const TCase cases[] = {
      {TEffectCommand::NoiseGate, {500, 1000, -450, 0}, {"50.0 ms", "100.0 ms", "-45.0 dB", "0.0 dB"}},
      {TEffectCommand::Limiter, {250, 0, 0}, {"25.0 ms", "0.0 dB", "0.0 dB"}},
      // The compressor's makeup goes to +20 dB, not to the 0 it starts at.
      {TEffectCommand::Compressor,
       {0, 0, 300, 1500, 30, 200},
       {"0.0 dB", "0.0 dB", "30.0 ms", "150.0 ms", "3.0:1", "20.0 dB"}},
      {TEffectCommand::Declick, {30, 200, 1000}, {"3.0", "20.0", "100.0"}},
  };
  auto document = MakeDocument(Sine(4410, 440), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    auto effect = Make(c.command, *document);
    Run(*effect, [&](TEffectForm& form) {
      auto& bars = static_cast<TBarsForm&>(form);
      ASSERT_EQ(bars.Count(), static_cast<int>(c.positions.size()));
      for (int tag = 0; tag < bars.Count(); ++tag) bars.Bar(tag)->setValue(bars.Bar(tag)->minimum());
      form.ResetButton()->click();
      for (int tag = 0; tag < bars.Count(); ++tag) {
        EXPECT_EQ(bars.Bar(tag)->value(), c.positions[static_cast<size_t>(tag)]) << tag;
        EXPECT_EQ(bars.Edit(tag)->text(), c.edits[static_cast<size_t>(tag)]) << tag;
      }
      form.CancelButton()->click();
    });
  }
  auto eq = Make(TEffectCommand::Equalize, *document);
  Run(*eq, [&](TEffectForm& form) {
    auto& dialog = static_cast<Teqsettings&>(form);
    for (int band = 1; band <= Teqsettings::kBands; ++band) dialog.Bar(band)->setValue(band * 7 - 100);
    form.ResetButton()->click();
    for (int band = 1; band <= Teqsettings::kBands; ++band) EXPECT_EQ(dialog.Bar(band)->value(), 0) << band;
    form.CancelButton()->click();
  });
}

TEST_F(EffectDialogTest, TheFilterTypeDecidesWhetherQAndGainApply) {
  struct TCase {
    int type;
    bool q;
    bool gain;
  };
  const TCase cases[] = {
      {0, true, false}, {3, true, false}, {4, true, true}, {5, false, true}, {6, false, true}};
  auto document = MakeDocument(Sine(4410, 440), 1, 8000);
  auto effect = Make(TEffectCommand::ApplyFilter, *document);
  auto& filter = static_cast<TRBJFilter&>(*effect);
  Run(filter, [&](TEffectForm& form) {
    auto& dialog = static_cast<Tfiltersettings&>(form);
    EXPECT_EQ(dialog.Fc().bar->maximum(), 3999);  // half of 8000 Hz, less one
    dialog.Q().bar->setValue(25);
    EXPECT_EQ(dialog.Q().edit->text(), "2.5");
    EXPECT_EQ(filter.qPosition, 25);
    for (const TCase& c : cases) {
      dialog.TypeBox()->setCurrentIndex(c.type);
      EXPECT_EQ(filter.type, c.type);
      EXPECT_EQ(dialog.Q().bar->isEnabled(), c.q) << c.type;
      EXPECT_EQ(dialog.Q().label->isEnabled(), c.q) << c.type;
      EXPECT_EQ(dialog.Q().edit->isEnabled(), c.q) << c.type;
      EXPECT_EQ(dialog.Gain().bar->isEnabled(), c.gain) << c.type;
      EXPECT_EQ(dialog.Gain().edit->isEnabled(), c.gain) << c.type;
    }
    dialog.TypeBox()->setCurrentIndex(0);
    dialog.Q().bar->setValue(7);
    form.CancelButton()->click();
  });
  auto wide = MakeDocument(Sine(4410, 440), 1, 44100);
  auto second = Make(TEffectCommand::ApplyFilter, *wide);
  Run(*second, [&](TEffectForm& form) {
    EXPECT_EQ(static_cast<Tfiltersettings&>(form).Fc().bar->maximum(), 22049);
    form.CancelButton()->click();
  });
}

// Types a value into a box and confirms it with Enter.
void Type(QAbstractSpinBox& box, const QString& text) {
  box.selectAll();
  QTest::keyClicks(&box, text);
  QTest::keyClick(&box, Qt::Key_Return);
}

void Wheel(QWidget& widget, int notches) {
  const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
  QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &event);
}

// The value beside each bar is a box that takes a typed value (confirmed with Enter), the arrow keys, Page
// Up/Down and the wheel; each moves its bar, the bar's change reaches the effect as a dragged bar's does,
// and the box shows the value with its unit. Enter that confirms a new value keeps the dialog open; the next
// Enter applies.
TEST_F(EffectDialogTest, ValueBoxesTakeTypedKeyedAndWheeledValuesAndMoveTheirBars) {
  enum class TInput { Typed, Up, PageDown, WheelUp };
  struct TCase {
    TEffectCommand command;
    const char* box;
    TInput input;
    const char* typed;
    const char* bar;
    int position;  // the bar's after the input
    const char* shown;
    std::function<int(TEffect&)> sent;  // what the effect holds
  };
  const TCase cases[] = {
      {TEffectCommand::NoiseGate, "Edit3", TInput::Typed, "-20.5", "b3Bar", -205, "-20.5 dB",
       [](TEffect& e) { return static_cast<TNGFilter&>(e).positions[2]; }},
      {TEffectCommand::Compressor, "Edit5", TInput::Typed, "8", "b5Bar", 80, "8.0:1",
       [](TEffect& e) { return static_cast<TLACompressor&>(e).positions[4]; }},
      {TEffectCommand::ApplyFilter, "fcEdit", TInput::Typed, "1234", "fcBar", 1234, "1234 Hz",
       [](TEffect& e) { return static_cast<TRBJFilter&>(e).frequency; }},
      {TEffectCommand::ApplyFilter, "qEdit", TInput::Up, "", "qBar", 8, "0.8",
       [](TEffect& e) { return static_cast<TRBJFilter&>(e).qPosition; }},
      {TEffectCommand::Limiter, "Edit1", TInput::PageDown, "", "b1Bar", 240, "24.0 ms",
       [](TEffect& e) { return static_cast<TLimiter&>(e).positions[0]; }},
      {TEffectCommand::Declick, "Edit2", TInput::WheelUp, "", "b2Bar", 201, "20.1",
       [](TEffect& e) { return static_cast<TDeclickerFilter&>(e).positions[1]; }},
  };
  auto document = MakeDocument(Sine(4410, 440), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.box);
    auto effect = Make(c.command, *document);
    const bool ok = Run(*effect, [&](TEffectForm& form) {
      auto* box = form.findChild<QDoubleSpinBox*>(c.box);
      auto* bar = form.findChild<QSlider*>(c.bar);
      ASSERT_NE(box, nullptr);
      ASSERT_NE(bar, nullptr);
      const int before = bar->value();
      switch (c.input) {
        case TInput::Typed:
          box->selectAll();
          QTest::keyClicks(box, QString::fromUtf8(c.typed));
          EXPECT_EQ(bar->value(), before) << "a typed digit moved the bar before Enter";
          QTest::keyClick(box, Qt::Key_Return);
          EXPECT_TRUE(form.isVisible()) << "the Enter that confirmed a new value closed the dialog";
          break;
        case TInput::Up:
          QTest::keyClick(box, Qt::Key_Up);
          break;
        case TInput::PageDown:
          QTest::keyClick(box, Qt::Key_PageDown);
          break;
        case TInput::WheelUp:
          Wheel(*box, 1);
          break;
      }
      EXPECT_EQ(bar->value(), c.position);
      EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
      EXPECT_EQ(c.sent(*effect), c.position);
      QTest::keyClick(box, Qt::Key_Return);  // nothing new to confirm: Apply
    });
    EXPECT_TRUE(ok);
  }
}

// Normalization and Change Volume take the gain in decibels too: the dB box follows the percent bar, and a
// gain typed or stepped in dB moves the bar to the nearest percent; the box then shows that percent's gain,
// and a step moves the bar even where percents lie further apart than a step.
TEST_F(EffectDialogTest, TheGainCanBeSetInDecibelsBesideThePercent) {
  auto& volume = dialogs_.Dialog<Tamplifysettings>();
  TParamSpinBox* db = volume.DecibelEdit();
  ASSERT_NE(db, nullptr);
  QSlider* bar = volume.PercentBar();
  struct TCase {
    const char* what;
    std::function<void()> act;
    int percent;
    const char* decibels;
    const char* percentShown;
  };
  const TCase cases[] = {
      {"bar moved", [&] { bar->setValue(50); }, 50, "-6.0 dB", "50 %"},
      {"dB typed", [&] { Type(*db, "-3"); }, 71, "-3.0 dB", "71 %"},
      {"dB typed between two percents", [&] { Type(*db, "-30"); }, 3, "-30.5 dB", "3 %"},
      {"dB typed to the top", [&] { Type(*db, "6"); }, 200, "6.0 dB", "200 %"},
      {"percent typed", [&] { Type(*volume.PercentEdit(), "150"); }, 150, "3.5 dB", "150 %"},
      {"a dB up",
       [&] {
         bar->setValue(71);
         QTest::keyClick(db, Qt::Key_Up);
       },
       79, "-2.0 dB", "79 %"},
      {"a dB up where a dB is less than a percent",
       [&] {
         bar->setValue(3);
         QTest::keyClick(db, Qt::Key_Up);
       },
       4, "-28.0 dB", "4 %"},
      {"a dB down at the bottom",
       [&] {
         bar->setValue(1);
         Wheel(*db, -1);
       },
       1, "-40.0 dB", "1 %"},
  };
  for (const TCase& c : cases) {
    c.act();
    EXPECT_EQ(bar->value(), c.percent) << c.what;
    EXPECT_EQ(db->text(), QString::fromUtf8(c.decibels)) << c.what;
    EXPECT_EQ(volume.PercentEdit()->text(), QString::fromUtf8(c.percentShown)) << c.what;
  }

  // Normalization's peak target in dB reaches the effect.
  auto document = MakeDocument(Sine(4410, 440), 1);
  auto effect = Make(TEffectCommand::Normalize, *document);
  EXPECT_TRUE(Run(*effect, [](TEffectForm& form) {
    auto* box = static_cast<Tnormalizesettings&>(form).DecibelEdit();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "-0.4 dB");  // 95 %
    EXPECT_EQ(box->maximum(), 0.0);     // 100 %
    Type(*box, "-1");
    form.OkButton()->click();
  }));
  EXPECT_EQ(static_cast<TNormalize&>(*effect).percent, 89);
}

// While a previewable dialog is open the document's playback runs through the effect: a moved slider is heard
// from the next block on, bypass passes the input through, and closing the dialog takes the hook away.
TEST_F(EffectDialogTest, PreviewPlaysThroughTheEffectFromTheNextBlock) {
  constexpr int64_t kBlock = Twavefile::kBlockFrames;
  const std::vector<float> tone = Sine(8 * kBlock, 1000, 0.1f);
  auto document = MakeDocument(tone, 1);
  auto effect = Make(TEffectCommand::Equalize, *document);
  std::vector<float> played(static_cast<size_t>(kBlock));
  auto block = [&] {
    document->FillPlayBuffer(played.data(), kBlock);
    return played;
  };
  Run(*effect,
      [&](TEffectForm& form) {
        auto& dialog = static_cast<Teqsettings&>(form);
        ASSERT_TRUE(document->FOnPlayProcess);
        document->SetPlayRange(8 * kBlock, 0);
        block();
        const double flat = Rms(block().data(), kBlock);
        dialog.Bar(18)->setValue(-120);
        block();  // the filter settles
        const double raised = Rms(block().data(), kBlock);
        EXPECT_NEAR(20 * std::log10(raised / flat), 12.0, 1.5);
        dialog.BypassBox()->setChecked(true);
        const std::vector<float> bypassed = block();
        EXPECT_EQ(bypassed, std::vector<float>(tone.begin() + 4 * kBlock, tone.begin() + 5 * kBlock));
        form.CancelButton()->click();
      },
      {document.get(), nullptr});
  EXPECT_FALSE(document->FOnPlayProcess);
}

// Gate, limiter and declicker carry an envelope from block to block; each preview starts without what was
// played before, so its first block sounds as through a fresh effect.
TEST_F(EffectDialogTest, GateLimiterAndDeclickerStartEachPreviewFromAClearedState) {
  constexpr int64_t kFrames = 4096;
  std::vector<float> loud = Sine(kFrames, 440, 0.95f);
  for (int64_t f = 100; f < kFrames; f += 700) loud[f] = -loud[f];  // clicks for the declicker
  const std::vector<float> silence(4 * kFrames, 0.0f);
  const std::vector<float> quiet = Sine(kFrames, 440, 0.004f);
  const std::vector<float> hot = Sine(kFrames, 440, 3.0f);  // over full scale: the limiter reduces it
  struct TCase {
    TEffectCommand command;
    const std::vector<float>& before;  // leaves the effect in a state a fresh one is not in
  };
  // A fresh gate is open; a long silence closes it. A block over full scale leaves the limiter reducing, and
  // clicks leave the declicker holding frames back.
  const TCase cases[] = {
      {TEffectCommand::NoiseGate, silence}, {TEffectCommand::Limiter, hot}, {TEffectCommand::Declick, loud}};
  auto document = MakeDocument(loud, 1);
  TWaveView view;  // no player: Preview prepares and starts nothing
  view.AttachDocument(*document);
  const TEffectPreview preview{document.get(), &view};
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    // The quiet block after `before`, with Preview pressed between them, or not.
    auto quietAfter = [&](const std::vector<float>* before, bool pressPreview) {
      auto effect = Make(c.command, *document);
      std::vector<float> scratch(silence.size() * 4), out(quiet.size() * 4);
      Run(
          *effect,
          [&](TEffectForm& form) {
            if (before != nullptr) {
              if (pressPreview) form.PreviewButton()->click();  // a first preview ...
              effect->Process(before->data(), scratch.data(), static_cast<int64_t>(before->size()));
              if (pressPreview) form.PreviewButton()->click();  // ... and the next
            }
            out.resize(static_cast<size_t>(effect->Process(quiet.data(), out.data(), kFrames)));
            form.CancelButton()->click();
          },
          preview);
      return out;
    };
    const std::vector<float> fresh = quietAfter(nullptr, false);
    EXPECT_NE(quietAfter(&c.before, false), fresh) << "the first block leaves nothing behind: no test";
    EXPECT_EQ(quietAfter(&c.before, true), fresh);
  }
}

TEST_F(EffectDialogTest, BypassedApplyLeavesTheRangeAsItWas) {
  const std::vector<float> tone = Sine(20000, 1000, 0.3f);
  auto document = MakeDocument(tone, 1);
  host_.configureEffect = [&](TEffect& effect) {
    Run(effect, [](TEffectForm& form) {
      static_cast<TBarsForm&>(form).Bar(2)->setValue(0);  // a gate that would silence everything
      form.BypassBox()->setChecked(true);
      form.OkButton()->click();
    });
  };
  ASSERT_TRUE(RunEffectCommand(*document, TEffectCommand::NoiseGate, {}));
  std::vector<float> after(tone.size());
  document->SetPlayRange(static_cast<int64_t>(tone.size()), 0);
  document->FillPlayBuffer(after.data(), static_cast<int64_t>(tone.size()));
  EXPECT_EQ(after, tone);
  EXPECT_EQ(document->UndoStack().Count(), 1);
}

class EffectPreviewPlaybackTest : public EffectDialogTest {
 protected:
  static void SetUpTestSuite() { server_ = new testing::TSoundServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static testing::TSoundServer* server_;
};
testing::TSoundServer* EffectPreviewPlaybackTest::server_ = nullptr;

TEST_F(EffectPreviewPlaybackTest, PreviewAndStopFollowThePlayerAndClosingStopsPlayback) {
  auto document = MakeDocument(Sine(5 * 44100, 440), 1);
  TPlayer player(-1, host_);  // outlives the view, which takes its reports
  player.SetVolume(0);
  TWaveView view;
  view.resize(600, 200);
  view.AttachDocument(*document);
  view.SetPlayer(&player);
  TEffectPreview preview{document.get(), &view};

  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    auto effect = Make(TEffectCommand::NoiseGate, *document);
    QStringList captions;
    Run(
        *effect,
        [&](TEffectForm& form) {
          QPushButton* button = form.PreviewButton();
          captions << button->text();
          button->click();
          ASSERT_TRUE(RunUntil([&] { return view.Playing(); })) << "preview never started";
          captions << button->text();
          static_cast<TBarsForm&>(form).Bar(2)->setValue(-100);
          button->click();
          ASSERT_TRUE(RunUntil([&] { return !view.Playing(); })) << "preview never stopped";
          captions << button->text();
          button->click();
          ASSERT_TRUE(RunUntil([&] { return view.Playing(); }));
          captions << button->text();
          form.CancelButton()->click();  // while it plays
        },
        preview);
    EXPECT_EQ(captions, (QStringList{"Preview", "Stop", "Preview", "Stop"}));
    EXPECT_FALSE(view.Playing());
    EXPECT_FALSE(view.Player()->PlayingNow());
    EXPECT_FALSE(document->FOnPlayProcess);
    emit view.playStatusChanged(true);  // the closed dialog's button no longer follows the play status
    EXPECT_EQ(dialogs_.Dialog<Tngsettings>().PreviewButton()->text(), "Preview");
  }

  // A preview that reaches the end of the selection gives the button back its "Preview" by itself.
  view.SetSelection(true, 0, 4410);
  auto effect = Make(TEffectCommand::Equalize, *document);
  QStringList captions;
  Run(
      *effect,
      [&](TEffectForm& form) {
        form.PreviewButton()->click();
        captions << form.PreviewButton()->text();
        EXPECT_TRUE(RunUntil([&] { return form.PreviewButton()->text() == "Preview"; }));
        captions << form.PreviewButton()->text();
        EXPECT_FALSE(view.Playing());
        form.CancelButton()->click();
      },
      preview);
  EXPECT_EQ(captions, (QStringList{"Stop", "Preview"}));
}

}  // namespace
}  // namespace sonvale
