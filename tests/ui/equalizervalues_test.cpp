// The graphic equalizer's typed gains: each band's box follows its bar, and a gain typed, stepped or wheeled
// in the box moves the bar and reaches the equalizer while its dialog is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "docfixture.h"
#include "effects/effectcommands.h"
#include "effects/filtereffects.h"
#include "ui/dialogs/effects/effectdialogs.h"
#include "ui/dialogs/effects/filterdialogs.h"

namespace sonvale {
namespace {

class EqualizerValuesTest : public testing::DocumentTest {
 protected:
  // Shows the equalizer's dialog over a running effect; `act` runs once it is up and must close it.
  bool Run(TGEQFilter& eq, const std::function<void(Teqsettings&)>& act) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<Teqsettings*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      acted = true;
      act(*dialog);
      if (dialog->isVisible()) dialog->reject();  // an assertion ended `act` early: do not hang
    });
    const bool ok = dialogs_.Run(eq, false, {});
    EXPECT_TRUE(acted) << "the dialog was never shown";
    return ok;
  }

  static void Type(QAbstractSpinBox& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
  }

  static void Wheel(QWidget& widget, int notches) {
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(centre, widget.mapToGlobal(centre), {}, {0, 120 * notches}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
  }

  TEffectDialogs dialogs_;
};

// Up on a band is a higher gain, in the bar as in its box: a typed +6 dB puts the bar 60 positions above 0.
TEST_F(EqualizerValuesTest, ABandsBoxAndBarMoveTogetherAndReachTheEffect) {
  auto document = MakeDocument(std::vector<float>(4410, 0.25f), 1);
  auto effect = MakeEffect(TEffectCommand::Equalize, document->EffectContext(), document->Length);
  auto& eq = static_cast<TGEQFilter&>(*effect);
  struct TCase {
    const char* what;
    int band;
    std::function<void(Teqsettings&)> act;
    int position;  // of the bar, and so of the effect
    const char* shown;
  };
  const TCase cases[] = {
      {"typed", 18, [](Teqsettings& d) { Type(*d.Edit(18), QStringLiteral("6")); }, -60, "6.0"},
      {"typed cut", 1, [](Teqsettings& d) { Type(*d.Edit(1), QStringLiteral("-3.5")); }, 35, "-3.5"},
      {"typed top", 31, [](Teqsettings& d) { Type(*d.Edit(31), QStringLiteral("12")); }, -120, "12.0"},
      {"arrow up", 7, [](Teqsettings& d) { QTest::keyClick(d.Edit(7), Qt::Key_Up); }, -1, "0.1"},
      {"wheel down", 9, [](Teqsettings& d) { Wheel(*d.Edit(9), -2); }, 2, "-0.2"},
      {"bar moved", 25, [](Teqsettings& d) { d.Bar(25)->setValue(-47); }, -47, "4.7"},
      {"bar stepped", 12, [](Teqsettings& d) { QTest::keyClick(d.Bar(12), Qt::Key_Up); }, -1, "0.1"},
  };
  EXPECT_TRUE(Run(eq, [&](Teqsettings& dialog) {
    dialog.ResetButton()->click();
    for (int band = 1; band <= Teqsettings::kBands; ++band)
      ASSERT_EQ(dialog.Edit(band)->text(), QStringLiteral("0.0")) << band;
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.what);
      c.act(dialog);
      EXPECT_EQ(dialog.Bar(c.band)->value(), c.position);
      EXPECT_EQ(dialog.Edit(c.band)->text(), QString::fromUtf8(c.shown));
      EXPECT_EQ(eq.positions[static_cast<size_t>(c.band - 1)], c.position);
    }
    dialog.ResetButton()->click();  // the boxes follow Reset, and the effect too
    EXPECT_EQ(dialog.Edit(18)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(eq.positions[17], 0);
    Type(*dialog.Edit(18), QStringLiteral("-12"));
    dialog.OkButton()->click();
  }));
  EXPECT_EQ(eq.positions[17], 120);
  EXPECT_EQ(dialogs_.Dialog<Teqsettings>().Value()[17], 120);
}

}  // namespace
}  // namespace sonvale
