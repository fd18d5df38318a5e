// The cursor's navigation, from the Control menu and from the keyboard, wherever the keyboard focus is: the
// commands move the view's cursor themselves, so none of them can come back to itself through its shortcut.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>

#include "mainwindowfixture.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

enum class TFocus { MainWindow, View, SelectionField };
enum class TWhere { Start, End, OneStepBack, OneStepOn, Unchanged };

struct TNavigationCase {
  const char* command;  // triggered as the menu does; or nullptr and `key` is pressed
  Qt::Key key;
  TFocus focus;
  TWhere where;
};

const char* FocusName(TFocus focus) {
  switch (focus) {
    case TFocus::MainWindow:
      return "main window";
    case TFocus::View:
      return "view";
    case TFocus::SelectionField:
      return "selection field";
  }
  return "";
}

constexpr TFocus kFocusPlaces[] = {TFocus::MainWindow, TFocus::View, TFocus::SelectionField};

std::vector<TNavigationCase> Cases() {
  std::vector<TNavigationCase> cases;
  // The menu's commands act on the active document wherever the focus is.
  for (TFocus focus : kFocusPlaces) {
    cases.push_back({"GoStartAction", Qt::Key_unknown, focus, TWhere::Start});
    cases.push_back({"GoEndAction", Qt::Key_unknown, focus, TWhere::End});
    cases.push_back({"RewindAction", Qt::Key_unknown, focus, TWhere::OneStepBack});
    cases.push_back({"ForwardAction", Qt::Key_unknown, focus, TWhere::OneStepOn});
  }
  // Home and End are the jump commands' shortcuts everywhere but in a text field, which keeps its own caret
  // keys; Left and Right have no command and move the cursor only in the view.
  cases.push_back({nullptr, Qt::Key_Home, TFocus::MainWindow, TWhere::Start});
  cases.push_back({nullptr, Qt::Key_End, TFocus::MainWindow, TWhere::End});
  cases.push_back({nullptr, Qt::Key_Left, TFocus::MainWindow, TWhere::Unchanged});
  cases.push_back({nullptr, Qt::Key_Right, TFocus::MainWindow, TWhere::Unchanged});
  cases.push_back({nullptr, Qt::Key_Home, TFocus::View, TWhere::Start});
  cases.push_back({nullptr, Qt::Key_End, TFocus::View, TWhere::End});
  cases.push_back({nullptr, Qt::Key_Left, TFocus::View, TWhere::OneStepBack});
  cases.push_back({nullptr, Qt::Key_Right, TFocus::View, TWhere::OneStepOn});
  cases.push_back({nullptr, Qt::Key_Home, TFocus::SelectionField, TWhere::Unchanged});
  cases.push_back({nullptr, Qt::Key_End, TFocus::SelectionField, TWhere::Unchanged});
  cases.push_back({nullptr, Qt::Key_Left, TFocus::SelectionField, TWhere::Unchanged});
  cases.push_back({nullptr, Qt::Key_Right, TFocus::SelectionField, TWhere::Unchanged});
  return cases;
}

class NavigationTest : public MainWindowTest {
 protected:
  QWidget& FocusOn(TFocus focus, TMDIChild& child) {
    QWidget* target = window_.get();
    if (focus == TFocus::View) target = &child.View();
    if (focus == TFocus::SelectionField) target = &window_->SelStartField();
    target->setFocus(Qt::OtherFocusReason);
    Settle();
    return *target;
  }
};

TEST_F(NavigationTest, EveryNavigationCommandAndKeyMovesTheCursorWhereverTheFocusIs) {
  TMDIChild* child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  Settle();
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  TWaveView& view = child->View();
  constexpr int64_t kMiddle = kFrames / 2;

  for (const TNavigationCase& c : Cases()) {
    const std::string what = c.command != nullptr ? c.command : QKeySequence(c.key).toString().toStdString();
    const std::string label = what + " with the focus on the " + FocusName(c.focus);
    SCOPED_TRACE(label);
    view.SetSelectionNotify(false, 0, 0);
    view.SetCursorPos(kMiddle);
    const int64_t step = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(view.SamplesPerPixel())));
    QWidget& target = FocusOn(c.focus, *child);
    ASSERT_EQ(QApplication::focusWidget(), &target);
    if (c.command != nullptr)
      Act(c.command).trigger();
    else
      QTest::keyClick(&target, c.key);
    Settle();
    int64_t expected = kMiddle;
    switch (c.where) {
      case TWhere::Start:
        expected = 0;
        break;
      case TWhere::End:
        expected = kFrames - 1;
        break;
      case TWhere::OneStepBack:
        expected = kMiddle - step;
        break;
      case TWhere::OneStepOn:
        expected = kMiddle + step;
        break;
      case TWhere::Unchanged:
        break;
    }
    EXPECT_EQ(view.CursorPos(), expected);
    EXPECT_FALSE(view.HasSelection());
  }
}

// Shift with a navigation key in the view grows a selection from the cursor, as it did when the key reached
// the view directly.
TEST_F(NavigationTest, ShiftWithANavigationKeySelectsFromTheCursor) {
  TMDIChild* child = window_->OpenDocument(tone_);
  ASSERT_NE(child, nullptr);
  Settle();
  QApplication::setActiveWindow(window_.get());
  TWaveView& view = child->View();
  view.SetCursorPos(1000);
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
  Settle();
  EXPECT_TRUE(view.HasSelection());
  EXPECT_EQ(view.SelStart(), 1000);
  EXPECT_EQ(view.SelEnd(), kFrames - 1);
  EXPECT_EQ(view.CursorPos(), kFrames - 1);
}

}  // namespace
}  // namespace sonvale
