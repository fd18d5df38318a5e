// What the main window shows of a document's state: the modified mark in the titles, and the Undo and Redo
// commands naming the operation they take back or do again.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTranslator>
#include <QWheelEvent>
#include <string>

#include "engine/utime.h"
#include "engine/viewgeometry.h"
#include "mainwindowfixture.h"
#include "modalanswerer.h"
#include "ui/commands/operationnames.h"
#include "ui/waveform/scrollbar64.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

class VisibleStateTest : public MainWindowTest {
 protected:
  TMDIChild& OpenTone() {
    TMDIChild* child = window_->OpenDocument(tone_);
    EXPECT_NE(child, nullptr);
    Settle();
    return *child;
  }

  // Runs `command` on frames [1000, 1999] of the active document, answering its dialog (if any) with OK.
  void RunOnSelection(TMDIChild& child, const char* command) {
    child.View().SetSelectionNotify(true, 1000, 1999);
    TModalAnswerer ok(TModalAnswerer::TAnswer::Accept);
    Act(command).trigger();
    Settle();
  }

  void ExpectTitles(const std::string& child, const char* context) {
    EXPECT_EQ(window_->ActiveChild()->windowTitle().toStdString(), child) << context;
    EXPECT_EQ(window_->windowTitle().toStdString(), child + " - Sonvale Audio Editor") << context;
  }

  // The menu text and tool tip of Undo and Redo.
  void ExpectUndoRedo(const char* undoText, const char* undoTip, const char* redoText, const char* redoTip,
                      const char* context) {
    EXPECT_EQ(Act("UndoAction").text().toStdString(), undoText) << context;
    EXPECT_EQ(Act("UndoAction").toolTip().toStdString(), undoTip) << context;
    EXPECT_EQ(Act("RedoAction").text().toStdString(), redoText) << context;
    EXPECT_EQ(Act("RedoAction").toolTip().toStdString(), redoTip) << context;
  }
};

TEST_F(VisibleStateTest, TheTitlesMarkAModifiedDocumentUntilSavedOrUndoneToTheSavedVersion) {
  TMDIChild& child = OpenTone();
  ExpectTitles("tone.wav", "opened");
  RunOnSelection(child, "DeleteAction");
  ASSERT_TRUE(child.Document().Modified);
  ExpectTitles("*tone.wav", "after an edit");
  Act("UndoAction").trigger();
  Settle();
  ExpectTitles("tone.wav", "undone to the opened version");
  Act("RedoAction").trigger();
  Settle();
  ExpectTitles("*tone.wav", "redone");
  {
    TModalAnswerer options(TModalAnswerer::TAnswer::Accept);
    Act("SaveAction").trigger();
    Settle();
  }
  ASSERT_FALSE(child.Document().Modified);
  ExpectTitles("tone.wav", "saved");
  // The saved version is now the one undo leaves: the version before it is a change again.
  Act("UndoAction").trigger();
  Settle();
  ExpectTitles("*tone.wav", "undone past the save");

  // A second window: the main window's title follows the active one, each with its own mark.
  const QString other = Root() + "/audio/other.wav";
  WriteTone(other);
  ASSERT_NE(window_->OpenDocument(other), nullptr);
  Settle();
  ExpectTitles("other.wav", "second window");
  window_->findChild<QMdiArea*>()->setActiveSubWindow(&child);
  Settle();
  ExpectTitles("*tone.wav", "back to the modified window");
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

TEST_F(VisibleStateTest, UndoAndRedoNameTheOperationTheyTakeBackOrDoAgain) {
  struct Case {
    const char* command;
    const char* name;
  };
  const Case cases[] = {
      {"DeleteAction", "Delete"}, {"CutAction", "Cut"},        {"TrimAction", "Trim"},
      {"MuteAction", "Mute"},     {"FadeInAction", "Fade In"}, {"InvertAction", "Invert"},
  };
  TMDIChild& child = OpenTone();
  ExpectUndoRedo("&Undo", "Undo last action", "&Redo", "Redo last action", "nothing done yet");
  for (const Case& c : cases) {
    const std::string undo = std::string("Undo ") + c.name;
    const std::string redo = std::string("Redo ") + c.name;
    RunOnSelection(child, c.command);
    ExpectUndoRedo(("&" + undo).c_str(), undo.c_str(), "&Redo", "Redo last action", c.command);
    Act("UndoAction").trigger();
    Settle();
    ExpectUndoRedo("&Undo", "Undo last action", ("&" + redo).c_str(), redo.c_str(), c.command);
    Act("RedoAction").trigger();
    Settle();
    ExpectUndoRedo(("&" + undo).c_str(), undo.c_str(), "&Redo", "Redo last action", c.command);
    Act("UndoAction").trigger();
    Settle();
  }
  // Two operations: each step names the one next to it, not the newest.
  RunOnSelection(child, "DeleteAction");
  RunOnSelection(child, "MuteAction");
  Act("UndoAction").trigger();
  Settle();
  ExpectUndoRedo("&Undo Delete", "Undo Delete", "&Redo Mute", "Redo Mute", "one of two undone");
  Act("UndoAction").trigger();
  Settle();
  ExpectUndoRedo("&Undo", "Undo last action", "&Redo Delete", "Redo Delete", "both undone");
  EXPECT_FALSE(Act("UndoAction").isEnabled());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

// A language in which every operation's name is written in brackets.
class TBracketedOperations : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (std::string(context) != "Operation") return {};
    return QStringLiteral("[%1]").arg(QString::fromUtf8(source));
  }
  bool isEmpty() const override { return false; }
};

TEST_F(VisibleStateTest, UndoAndRedoNameTheOperationInTheUsersLanguage) {
  TBracketedOperations language;
  ASSERT_TRUE(QCoreApplication::installTranslator(&language));
  TMDIChild& child = OpenTone();
  RunOnSelection(child, "FadeInAction");
  ExpectUndoRedo("&Undo [Fade In]", "Undo [Fade In]", "&Redo", "Redo last action", "after Fade In");
  Act("UndoAction").trigger();
  Settle();
  ExpectUndoRedo("&Undo", "Undo last action", "&Redo [Fade In]", "Redo [Fade In]", "Fade In undone");
  // Every operation has a name of its own, and each goes through the translation.
  QStringList names;
  for (int i = 1; i < kUndoOperationCount; ++i) {
    const QString name = OperationName(static_cast<TUndoOperation>(i));
    EXPECT_TRUE(name.startsWith('[') && name.size() > 2) << i << ": " << name.toStdString();
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    names << name;
  }
  EXPECT_EQ(OperationName(TUndoOperation::None), "");
  QCoreApplication::removeTranslator(&language);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

// After Paste at the end the pasted audio is selected, the fields and the length show it, and the view has
// scrolled to it; undo and a delete change the selection again, and the fields follow each time.
TEST_F(VisibleStateTest, TheSelectionFieldsFollowEveryEditAndAPasteAtTheEndIsShown) {
  TMDIChild& child = OpenTone();
  TWaveView& view = child.View();
  auto field = [this](const char* name) { return window_->findChild<QLineEdit*>(name)->text().trimmed(); };
  auto time = [](int64_t ms) { return QString::fromStdString(MsToTimeText(ms)); };
  view.SetSelectionNotify(true, 0, 959);  // 20 ms
  Act("CopyAction").trigger();
  Settle();
  for (int i = 0; i < 4; ++i) Act("ZoomInAction").trigger();
  ASSERT_LT(view.ViewEnd(), kFrames);
  EXPECT_EQ(field("sellength"), time(20));

  Act("PasteEndAction").trigger();
  Settle();
  ASSERT_EQ(child.Document().Length, kFrames + 960);
  ASSERT_TRUE(view.HasSelection());
  EXPECT_EQ(view.SelStart(), kFrames);
  EXPECT_EQ(view.SelEnd(), kFrames + 959);
  EXPECT_LE(view.ViewStart(), view.SelStart());
  EXPECT_GE(view.ViewEnd(), view.SelEnd());
  EXPECT_TRUE(window_->findChild<QCheckBox*>("sel")->isChecked());
  EXPECT_EQ(field("selstart"), time(1000));
  EXPECT_EQ(field("selstop"), time(1020));
  EXPECT_EQ(field("sellength"), time(20));

  Act("UndoAction").trigger();
  Settle();
  EXPECT_EQ(field("selstart"), time(0));
  EXPECT_EQ(field("selstop"), time(20));

  Act("DeleteAction").trigger();
  Settle();
  EXPECT_FALSE(view.HasSelection());
  EXPECT_FALSE(window_->findChild<QCheckBox*>("sel")->isChecked());
  EXPECT_EQ(field("sellength"), "");
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

// A paste at the end selects exactly what it pasted (ending where Select All ends). Elsewhere the cursor goes
// right after the pasted audio, so that pasting again puts the next copy beside it, not inside it.
TEST_F(VisibleStateTest, APasteSelectsWhatItPastedAndTheNextPasteGoesRightAfterIt) {
  TMDIChild& child = OpenTone();
  TWaveView& view = child.View();
  struct Paste {
    const char* command;
    int64_t cursor;
    int64_t start;  // the first pasted frame
  };
  const Paste pastes[] = {
      {"PasteBeginningAction", 30000, 0},
      {"PasteAction", 20000, 20000},
      {"PasteEndAction", 100, kFrames},
  };
  for (const int64_t clip : {int64_t{1}, int64_t{960}, int64_t{4801}}) {
    view.SetSelectionNotify(true, 100, 100 + clip - 1);
    Act("CopyAction").trigger();
    Settle();
    for (const Paste& p : pastes) {
      SCOPED_TRACE(std::string(p.command) + ", clip " + std::to_string(clip));
      view.SetCursorPos(p.cursor);
      Act(p.command).trigger();
      Settle();
      ASSERT_EQ(child.Document().Length, kFrames + clip);
      ASSERT_TRUE(view.HasSelection());
      EXPECT_EQ(view.SelStart(), p.start);
      if (p.start == kFrames) {
        const int64_t pastedEnd = view.SelEnd();
        EXPECT_EQ(pastedEnd, kFrames + clip - 1);
        Act("SelectAllAction").trigger();
        EXPECT_EQ(pastedEnd, view.SelEnd()) << "a paste at the end ends where Select All";
      } else {
        EXPECT_EQ(view.CursorPos(), p.start + clip);
        Act("PasteAction").trigger();
        Settle();
        ASSERT_EQ(child.Document().Length, kFrames + 2 * clip);
        EXPECT_EQ(view.SelStart(), p.start + clip) << "the second copy goes beside the first";
        Act("UndoAction").trigger();
        Settle();
      }
      Act("UndoAction").trigger();
      Settle();
      ASSERT_EQ(child.Document().Length, kFrames);
    }
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

// Zoom In and Out step by two; the wheel with Ctrl zooms the same steps, the wheel alone scrolls.
TEST_F(VisibleStateTest, ZoomStepsByTwoAndTheWheelScrollsUnlessCtrlIsHeld) {
  TMDIChild& child = OpenTone();
  TWaveView& view = child.View();
  const int64_t whole = view.VisibleLength();
  Act("ZoomInAction").trigger();
  Settle();
  const int64_t half = view.VisibleLength();
  EXPECT_EQ(half, RoundEven(static_cast<double>(whole) / 2));
  EXPECT_EQ(view.ViewStart(), 0);  // the cursor is at 0

  // Sent to the window, which takes the wheel for its view: Qt passes only a real (spontaneous) wheel event
  // on from the view to its parents.
  auto wheel = [&child](int notches, Qt::KeyboardModifiers modifiers) {
    const QPointF at(child.width() / 2.0, child.height() / 2.0);
    QWheelEvent event(at, child.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&child, &event);
    Settle();
  };

  wheel(-1, Qt::NoModifier);  // towards the reader: later audio
  EXPECT_EQ(view.VisibleLength(), half);
  EXPECT_EQ(view.ViewStart(), half / 10);
  wheel(3, Qt::NoModifier);  // back, no further than the start
  EXPECT_EQ(view.ViewStart(), 0);
  EXPECT_EQ(child.findChild<TScrollBar64*>()->Position(), 0);

  wheel(1, Qt::ControlModifier);
  EXPECT_EQ(view.VisibleLength(), half / 2);
  wheel(-1, Qt::ControlModifier);
  EXPECT_EQ(view.VisibleLength(), half);
}

}  // namespace
}  // namespace sonvale
