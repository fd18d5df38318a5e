// The main window's commands as a person uses them: the command set and its menus, new, duplicate and split
// documents and their names, the saves, the paste variants, the selection fields in both scale modes, the
// channel boxes, the window layouts, file drops and the command line, and a whole editing session end to end.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <QElapsedTimer>
#include <QToolBar>
#include <set>
#include <string>

#include "ui/commands/commandlist.h"
#include "audio/player.h"
#include "ui/settings/settings.h"
#include "soundserver.h"
#include "mainwindowfixture.h"
#include "ui/dialogs/shell/shortcutsdialog.h"
#include "ui/dialogs/edit/splitdialog.h"
#include "ui/dialogs/edit/timefield.h"
#include "engine/utime.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

class MainCommandsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    prompts_->newFormat = [](int& rate, int& channels) {
      rate = 22050;
      channels = 1;
      return true;
    };
  }

  TMDIChild& Open(const QString& file) {
    TMDIChild* child = window_->OpenDocument(file);
    EXPECT_NE(child, nullptr);
    Settle();
    return *child;
  }

  QStringList Titles() const {
    QStringList titles;
    for (TMDIChild* child : window_->Children()) titles << child->windowTitle();
    return titles;
  }

  // A second tone file beside the first.
  QString SecondTone() {
    const QString file = Root() + "/audio/second.wav";
    WriteTone(file);
    return file;
  }

  QString Field(QLineEdit& field) const { return field.displayText().trimmed(); }
};

TEST_F(MainCommandsTest, EveryCommandIsAnActionWithItsCaptionHintAndPlaceInTheMenus) {
  for (const char* name : CommandNames()) {
    QAction* action = window_->Action(name);
    ASSERT_NE(action, nullptr) << name;
    const TCommandInfo* info = FindCommand(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(action->text(), info->menuCaption) << name;
    EXPECT_FALSE(action->statusTip().isEmpty()) << name;
  }
  // The hint's bar splits the tool tip from the status-bar text.
  EXPECT_EQ(Act("AboutAction").toolTip(), "About");
  EXPECT_EQ(Act("AboutAction").statusTip(), "Displays program information, version number, and copyright");
  // Corrected spellings; the names keep theirs.
  EXPECT_EQ(Act("KeysboardAction").text(), "&Keyboard Shortcuts...");
  EXPECT_EQ(Act("RewindAction").statusTip(), "Move cursor back");
  EXPECT_EQ(Act("CompressorAction").statusTip(), "Performs amplitude compression");

  QStringList menus;
  for (QAction* menu : window_->menuBar()->actions())
    if (menu->isVisible()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&File", "&View", "&Edit", "&Control", "&Operations", "&Window", "&Help"}));
  // Shortcuts as the command set gives them.
  const std::pair<const char*, QKeySequence> keys[] = {
      {"NewAction", QKeySequence("Ctrl+N")},         {"ZoomInAction", QKeySequence("Shift+Up")},
      {"TrimSilenceAction", QKeySequence("Ctrl+Backspace")}, {"BeginSelectionAction", QKeySequence("[")},
      {"SelectFromEndAction", QKeySequence("Ctrl+End")},     {"PlayLoopAction", QKeySequence("Alt+Space")},
      {"HelpContentAction", QKeySequence("F1")},             {"PasteMixAction", QKeySequence("Ctrl+M")}};
  for (const auto& [name, key] : keys) EXPECT_EQ(Act(name).shortcut(), key) << name;
  // The scale commands form one radio group; milliseconds is the default mode.
  EXPECT_TRUE(Act("MsScalesAction").isChecked());
  EXPECT_FALSE(Act("SmplScalesAction").isChecked());
  // Without a document only the commands that need none are available.
  for (const char* name : {"NewAction", "OpenAction", "ExitAction", "WindowCascade", "HelpContentAction",
                           "SettingsAction", "KeysboardAction", "CheckUpdatesAction", "AboutAction"})
    EXPECT_TRUE(Act(name).isEnabled()) << name;
  for (const char* name : {"DuplicateAction", "SaveAsAction", "MuteAction", "SplitAction", "CloseAll",
                           "ReverseAction", "SelectAllAction", "PlayAction", "PropertiesAction"})
    EXPECT_FALSE(Act(name).isEnabled()) << name;
}

// The commands an edit's state enables, step by step on one stereo document: every command of the table is
// checked in every state, so a rule that enables one command too many or too few shows.
TEST_F(MainCommandsTest, EachStateEnablesExactlyTheCommandsThatNeedIt) {
  const auto disabled = [this] {
    std::set<std::string> names;
    for (const TCommandInfo& info : MainCommands())
      if (!Act(info.name).isEnabled()) names.insert(info.name);
    return names;
  };
  const std::set<std::string> alwaysOn = {
      "NewAction",         "OpenAction",           "SettingsAction",     "KeysboardAction",   "ExitAction",
      "WindowCascade",     "WindowTileHorizontal", "WindowTileVertical", "WindowMinimizeAll", "WindowArrange",
      "HelpContentAction", "CheckUpdatesAction",   "AboutAction",        "RecordAction",      "MarkersWindowAction"};
  std::set<std::string> withoutDocument;
  for (const TCommandInfo& info : MainCommands())
    if (!alwaysOn.contains(info.name)) withoutDocument.insert(info.name);
  EXPECT_EQ(disabled(), withoutDocument) << "no document";

  TMDIChild& child = Open(tone_);
  ASSERT_TRUE(child.Document().Ready);
  const std::set<std::string> noSelection = {"CutAction",
                                             "CopyAction",
                                             "DeleteAction",
                                             "TrimAction",
                                             "ZoomToSelectionAction",
                                             "SnapSelectionAction",
                                             "SaveSelectedAction",
                                             "PasteAction",
                                             "PasteBeginningAction",
                                             "PasteEndAction",
                                             "PasteMixAction",
                                             "PasteOverwriteAction",
                                             "PasteReplaceAction",
                                             "SaveAction",
                                             "UndoAction",
                                             "RedoAction",
                                             "PauseAction",
                                             "StopAction",
                                             "AddRegionAction",
                                             "DeleteMarkerAction",
                                             "RenameMarkerAction",
                                             "NextMarkerAction",
                                             "PreviousMarkerAction",
                                             "SaveRegionsAction",
                                             "ExportLabelsAction"};
  EXPECT_EQ(disabled(), noSelection) << "a document just opened";

  const struct {
    const char* command;  // run before the check
    std::set<std::string> disabled;
  } steps[] = {
      {"SelectAllAction",
       {"PasteAction", "PasteBeginningAction", "PasteEndAction", "PasteMixAction", "PasteOverwriteAction",
        "PasteReplaceAction", "SaveAction", "UndoAction", "RedoAction", "PauseAction", "StopAction",
        "DeleteMarkerAction", "RenameMarkerAction", "NextMarkerAction", "PreviousMarkerAction", "SaveRegionsAction",
        "ExportLabelsAction"}},
      {"CopyAction",
       {"SaveAction", "UndoAction", "RedoAction", "PauseAction", "StopAction", "DeleteMarkerAction",
        "RenameMarkerAction", "NextMarkerAction", "PreviousMarkerAction", "SaveRegionsAction", "ExportLabelsAction"}},
      // The deletion leaves no selection, a changed document, something to undo and the clipboard.
      {"DeleteAction",
       {"CutAction", "CopyAction", "DeleteAction", "TrimAction", "ZoomToSelectionAction",
        "SnapSelectionAction", "SaveSelectedAction", "PasteReplaceAction", "RedoAction", "PauseAction",
        "StopAction", "AddRegionAction", "DeleteMarkerAction", "RenameMarkerAction", "NextMarkerAction",
        "PreviousMarkerAction", "SaveRegionsAction", "ExportLabelsAction"}},
      // A marker enables the commands that act on one.
      {"AddMarkerAction",
       {"CutAction", "CopyAction", "DeleteAction", "TrimAction", "ZoomToSelectionAction",
        "SnapSelectionAction", "SaveSelectedAction", "PasteReplaceAction", "RedoAction", "PauseAction",
        "StopAction", "AddRegionAction"}},
  };
  for (const auto& step : steps) {
    Act(step.command).trigger();
    Settle();
    EXPECT_EQ(disabled(), step.disabled) << "after " << step.command;
  }
}

// The toolbar: its buttons in order, a separator between groups, and a handler behind every command.
TEST_F(MainCommandsTest, TheToolbarsButtonsAndEveryCommandsHandler) {
  QStringList buttons;
  for (QAction* action : window_->ToolBar().actions())
    buttons << (action->isSeparator() ? QString("|") : action->objectName());
  EXPECT_EQ(buttons.join(' '),
            "NewAction OpenAction SaveAction | CutAction CopyAction PasteAction DeleteAction TrimAction | "
            "UndoAction RedoAction | ZoomInAction ZoomOutAction ZoomFullAction ZoomToSelectionAction | "
            "GoStartAction PlayAction PlayLoopAction PauseAction StopAction RecordAction GoEndAction | "
            "FadeInAction FadeOutAction InsertSilenceAction NormalizeAction ReverseAction InvertAction AplifyAction "
            "ConvertAction LowPassAction EqualizerAction SmoothAction NoiseGateAction CompressorAction | "
            "HelpContentAction");
  for (const TCommandInfo& info : MainCommands()) EXPECT_TRUE(window_->HasHandler(info.name)) << info.name;
  EXPECT_FALSE(window_->HasHandler("NoSuchAction"));
}

TEST_F(MainCommandsTest, NewDuplicateAndSplitNameTheirWindowsAsSpecified) {
  Act("NewAction").trigger();
  Act("NewAction").trigger();
  // A new document has never been saved: it is marked as changed, as closing it asks to save it.
  ASSERT_EQ(Titles(), QStringList({"*Untitled-0", "*Untitled-1"}));
  TMDIChild* fresh = window_->ActiveChild();
  EXPECT_EQ(fresh->Document().SampleRate, 22050);
  EXPECT_EQ(fresh->Document().Channels, 1);
  EXPECT_EQ(fresh->Document().Length, 0);
  // A new document has no file yet: it is not a recent file.
  EXPECT_TRUE(window_->RecentFiles().IsEmpty());

  TMDIChild& tone = Open(tone_);
  Act("DuplicateAction").trigger();
  ASSERT_EQ(window_->ActiveChild()->windowTitle(), "*Untitled-2");
  EXPECT_EQ(window_->ActiveChild()->Document().Length, kFrames);
  EXPECT_TRUE(window_->ActiveChild()->Document().Modified);

  // Split into three parts: the parts are numbered from 0 again, beside the existing untitled windows.
  window_->Host().showMessageBox = nullptr;
  window_->setFocus();
  QApplication::processEvents();
  tone.setFocus();
  window_->findChild<QMdiArea*>()->setActiveSubWindow(&tone);
  QTimer::singleShot(0, [this] {
    TSplitDialog& dialog = window_->Host().SplitDialog();
    dialog.PartsRadio()->setChecked(true);
    dialog.PartsEdit()->setText("3");
    dialog.OkButton()->click();
  });
  Act("SplitAction").trigger();
  Settle();
  EXPECT_EQ(Titles(), QStringList({"*Untitled-0", "*Untitled-1", "tone.wav", "*Untitled-2", "*Untitled-0",
                                   "*Untitled-1", "*Untitled-2"}));
  int64_t total = 0;
  for (int i = 4; i < 7; ++i) total += window_->Children()[i]->Document().Length;
  EXPECT_EQ(total, kFrames);
  EXPECT_EQ(window_->UntitledCounter(), 3);  // split parts do not advance the counter
}

TEST_F(MainCommandsTest, SaveRulesAndSaveSelectedAs) {
  TMDIChild& child = Open(tone_);
  int asked = 0;
  prompts_->saveName = [&](const QStringList&, int& filterIndex) {
    ++asked;
    filterIndex = 1;  // WAV
    return Root() + "/audio/part";
  };
  // Nothing to save: Save does nothing.
  window_->SaveCommand();
  EXPECT_EQ(asked, 0);

  // Save Selected As writes the selection only, under the chosen type's extension; the window keeps its
  // title and its remembered save type.
  child.View().SetSelectionNotify(true, 1000, 5799);
  AcceptWavSettings();
  Act("SaveSelectedAction").trigger();
  Settle();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(FramesIn(Root() + "/audio/part.wav"), 4800);
  EXPECT_EQ(child.windowTitle(), "tone.wav");
  EXPECT_FALSE(child.Document().Modified);

  // A second Save Selected As onto the same name asks to overwrite; No leaves the file alone.
  QString overwrite;
  prompts_->overwrite = [&](const QString& text) {
    overwrite = text;
    return false;
  };
  child.View().SetSelectionNotify(true, 0, 99);
  Act("SaveSelectedAction").trigger();
  Settle();
  EXPECT_EQ(overwrite, "This file already exists. Overwrite?");
  EXPECT_EQ(FramesIn(Root() + "/audio/part.wav"), 4800);

  // A document whose extension no writer produces runs Save As when saved.
  const QString au = Root() + "/audio/tone.au";
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "quiet", "-y", "-i", tone_, au}), 0);
  TMDIChild& other = Open(au);
  other.View().SetSelectionNotify(true, 0, 99);
  Act("DeleteAction").trigger();
  Settle();
  ASSERT_TRUE(other.Document().Modified);
  prompts_->saveName = [&](const QStringList&, int&) {
    ++asked;
    return QString();  // cancelled
  };
  Act("SaveAction").trigger();
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(other.Document().Modified);
}

TEST_F(MainCommandsTest, PasteVariantsPlaceTheClipboardWhereTheyName) {
  TMDIChild& child = Open(tone_);
  Twavefile& doc = child.Document();
  for (const char* name : {"PasteAction", "PasteEndAction", "PasteReplaceAction", "CutAction", "TrimAction"})
    EXPECT_FALSE(Act(name).isEnabled()) << name;
  child.View().SetSelectionNotify(true, 0, 999);
  Act("CopyAction").trigger();
  Settle();
  EXPECT_TRUE(Act("PasteReplaceAction").isEnabled());
  Act("PasteEndAction").trigger();
  Settle();
  EXPECT_EQ(doc.Length, kFrames + 1000);
  Act("PasteBeginningAction").trigger();
  Settle();
  EXPECT_EQ(doc.Length, kFrames + 2000);
  // Replace swaps the selection for the clipboard: 10 frames become 1000.
  child.View().SetSelectionNotify(true, 5000, 5009);
  Act("PasteReplaceAction").trigger();
  Settle();
  EXPECT_EQ(doc.Length, kFrames + 2990);
  // Overwrite and mix keep the length when the clipboard fits.
  child.View().SetCursorPos(100);
  Act("PasteOverwriteAction").trigger();
  Settle();
  Act("PasteMixAction").trigger();
  Settle();
  EXPECT_EQ(doc.Length, kFrames + 2990);
  // Trim keeps the selection only; undo steps back one edit at a time.
  child.View().SetSelectionNotify(true, 0, 9);
  Act("TrimAction").trigger();
  Settle();
  EXPECT_EQ(doc.Length, 10);
  Act("UndoAction").trigger();
  Settle();
  EXPECT_EQ(doc.Length, kFrames + 2990);
}

TEST_F(MainCommandsTest, SelectionFieldsInBothScaleModes) {
  // One second at 44,100 Hz: the last sample lies at 999.98 ms, which the fields show as 1000 ms.
  const QString second = Root() + "/audio/44k.wav";
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "quiet", "-y", "-f", "lavfi", "-i",
                                         "sine=frequency=500:sample_rate=44100:duration=1", second}),
            0);
  TMDIChild& child = Open(second);
  ASSERT_EQ(child.Document().Length, 44100);
  Act("SelectAllAction").trigger();
  EXPECT_EQ(Field(window_->SelStartField()), "00:00:00.000");
  EXPECT_EQ(Field(window_->SelStopField()), "00:00:01.000");
  EXPECT_TRUE(window_->SelectionBox().isChecked());
  EXPECT_TRUE(child.View().HasSelection());
  EXPECT_EQ(child.View().SelEnd(), 44099);

  // Coming back to the window shows its selection range again, in the field's shape, also while the
  // selection is switched off.
  Act("DeselectAction").trigger();
  TMDIChild& other = Open(tone_);
  window_->findChild<QMdiArea*>()->setActiveSubWindow(&child);
  EXPECT_EQ(window_->ActiveChild(), &child);
  EXPECT_EQ(window_->SelStopField().displayText(), " 00:00:01.000");
  EXPECT_EQ(TimeTextToMs(TimeEditText(window_->SelStopField())), 1000);
  other.close();
  Settle();
  Act("SelectAllAction").trigger();

  // Switching to samples and back keeps the selection; only its display changes.
  Act("SmplScalesAction").trigger();
  EXPECT_EQ(Field(window_->SelStartField()), "0");
  EXPECT_EQ(Field(window_->SelStopField()), "44099");
  EXPECT_TRUE(window_->CursorPanel().text().startsWith("Cursor Position: "));
  EXPECT_FALSE(child.View().TimeRuler());
  Act("MsScalesAction").trigger();
  EXPECT_EQ(Field(window_->SelStopField()), "00:00:01.000");
  EXPECT_TRUE(child.View().HasSelection());
  EXPECT_EQ(child.View().SelEnd(), 44099);

  // Samples mode: an end beyond the document is clamped to the last frame and written back.
  Act("SmplScalesAction").trigger();
  window_->SelStartField().setText("100");
  window_->SelStopField().setText("999999");
  window_->SelectionBox().setChecked(true);
  window_->SelectionBoxClicked();
  EXPECT_EQ(Field(window_->SelStopField()), "44099");
  EXPECT_EQ(child.View().SelStart(), 100);
  EXPECT_EQ(child.View().SelEnd(), 44099);

  // The pick buttons copy the cursor into a field; the selection changes only through the box.
  child.View().SetCursorPos(2000);
  Act("EndSelectionAction").trigger();
  EXPECT_EQ(Field(window_->SelStopField()), "2000");
  EXPECT_EQ(child.View().SelEnd(), 44099);
  Act("DeselectAction").trigger();
  EXPECT_FALSE(child.View().HasSelection());
  EXPECT_FALSE(window_->SelectionBox().isChecked());

  // Select From the End starts at the cursor and leaves the cursor where it was.
  Act("SelectFromEndAction").trigger();
  EXPECT_EQ(child.View().SelStart(), 2000);
  EXPECT_EQ(child.View().SelEnd(), 44099);
  EXPECT_EQ(child.View().CursorPos(), 2000);

  // A field that holds no number raises the conversion error and changes nothing.
  window_->SelStartField().clear();
  window_->SelectionBox().setChecked(false);
  QTest::mouseClick(&window_->SelectionBox(), Qt::LeftButton);  // as the person clicks it
  ASSERT_FALSE(messages_.isEmpty());
  EXPECT_TRUE(messages_.last().contains("is not a valid integer value")) << messages_.last().toStdString();
  EXPECT_EQ(child.View().SelStart(), 2000);
}

TEST_F(MainCommandsTest, ChannelBoxesKeepOneChannelSelectedAndSwapNeedsTwo) {
  TMDIChild& child = Open(tone_);
  EXPECT_TRUE(Act("SwapAction").isEnabled());
  // Clearing channel 1 leaves only channel 0, which then cannot be cleared.
  QTest::mouseClick(&child.ChannelBox(1), Qt::LeftButton);
  EXPECT_FALSE(child.ChannelBox(1).isChecked());
  EXPECT_FALSE(Act("SwapAction").isEnabled());
  QTest::mouseClick(&child.ChannelBox(0), Qt::LeftButton);
  EXPECT_TRUE(child.ChannelBox(0).isChecked());
  EXPECT_EQ(child.Document().FChannelMask & 3, 1);
  QTest::mouseClick(&child.ChannelBox(1), Qt::LeftButton);
  EXPECT_EQ(child.Document().FChannelMask & 3, 3);
  EXPECT_TRUE(Act("SwapAction").isEnabled());

  // A mono document shows one box, which cannot be cleared.
  Act("NewAction").trigger();
  TMDIChild* mono = window_->ActiveChild();
  EXPECT_TRUE(mono->ChannelBox(0).isVisibleTo(mono));
  EXPECT_FALSE(mono->ChannelBox(1).isVisibleTo(mono));
  QTest::mouseClick(&mono->ChannelBox(0), Qt::LeftButton);
  EXPECT_TRUE(mono->ChannelBox(0).isChecked());
  EXPECT_FALSE(Act("SwapAction").isEnabled());
}

TEST_F(MainCommandsTest, LayoutsPlaceNewAndRemainingWindows) {
  // Auto-tile (the default): one full-width row per window, re-tiled when one closes.
  Open(tone_);
  TMDIChild& second = Open(SecondTone());
  QList<TMDIChild*> children = window_->Children();
  ASSERT_EQ(children.size(), 2);
  EXPECT_EQ(children[0]->width(), children[1]->width());
  EXPECT_LT(children[0]->y(), children[1]->y());
  EXPECT_EQ(children[0]->geometry().bottom() + 1, children[1]->y());
  const int fullHeight = children[0]->height() + children[1]->height();
  second.close();
  Settle();
  ASSERT_EQ(window_->Children().size(), 1);
  EXPECT_EQ(window_->Children()[0]->height(), fullHeight);

  // Tile Vertically: side by side.
  Open(SecondTone());
  Act("WindowTileVertical").trigger();
  children = window_->Children();
  EXPECT_EQ(children[0]->y(), children[1]->y());
  EXPECT_EQ(children[0]->geometry().right() + 1, children[1]->x());

  // The window list names the open windows, the active one checked.
  emit window_->WindowMenu().aboutToShow();
  QStringList listed;
  for (QAction* action : window_->WindowMenu().actions())
    if (action->isCheckable()) listed << action->text() + (action->isChecked() ? "*" : "");
  EXPECT_EQ(listed, QStringList({"&1 tone.wav", "&2 second.wav*"}));

  // Maximized: a new window opens maximised.
  config.layout = 2;
  Act("NewAction").trigger();
  Settle();
  EXPECT_TRUE(window_->ActiveChild()->isMaximized());
}

TEST_F(MainCommandsTest, ADropOpensOnlyTheFirstFileAndTheCommandLineOpensAll) {
  const QString second = SecondTone();
  window_->DropUrls({QUrl::fromLocalFile(tone_), QUrl::fromLocalFile(second)});
  Settle();
  EXPECT_EQ(Titles(), QStringList({"tone.wav"}));

  MakeWindow({tone_, Root() + "/audio/missing.wav", second});
  Settle();
  EXPECT_EQ(Titles(), QStringList({"tone.wav", "second.wav"}));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

TEST_F(MainCommandsTest, ShortcutsFileSetsTheKeysAndExitWritesThemBack) {
  // A file that gives only Play the Space key leaves every other command without one.
  QDir().mkpath(config.datafolder);
  {
    QFile file(config.datafolder + "shortcuts.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PlayAction=Space\r\n");
  }
  MakeWindow();
  EXPECT_EQ(Act("PlayAction").shortcut(), QKeySequence(Qt::Key_Space));
  EXPECT_TRUE(Act("OpenAction").shortcut().isEmpty());
  EXPECT_TRUE(Act("NewAction").shortcut().isEmpty());
  EXPECT_EQ(window_->PlayShortCut(), 0x20);
  EXPECT_EQ(window_->StopShortCut(), 0);
  // Shut-down writes them back, one line per command that has a key.
  window_->close();
  QFile file(config.datafolder + "shortcuts.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("PlayAction=Space\r\n"));
}

TEST_F(MainCommandsTest, TheShortcutDialogsTableReachesTheCommandsAndThePlayStopKeys) {
  const int stopRow = static_cast<int>(std::find_if(CommandNames().begin(), CommandNames().end(),
                                                    [](const char* n) { return QString(n) == "StopAction"; }) -
                                       CommandNames().begin());
  QTimer::singleShot(0, [this, stopRow] {
    TShortcutsDialog& dialog = window_->ShortcutsDialog();
    dialog.SetHotkeyText(stopRow, "S");
    dialog.OkButton()->click();
  });
  Act("KeysboardAction").trigger();
  EXPECT_EQ(Act("StopAction").shortcut(), QKeySequence(Qt::Key_S));
  EXPECT_EQ(window_->StopShortCut(), 'S');
  EXPECT_EQ(window_->PlayShortCut(), 0x20);
  // Cancel keeps the keys as they are.
  QTimer::singleShot(0, [this] {
    TShortcutsDialog& dialog = window_->ShortcutsDialog();
    dialog.SetHotkeyText(0, "F5");
    dialog.CancelButton()->click();
  });
  Act("KeysboardAction").trigger();
  EXPECT_EQ(Act("NewAction").shortcut(), QKeySequence("Ctrl+N"));
}

// Without a replaced question the window asks with its own box (the editor's real path): closing a new,
// modified document must ask, not fail.
TEST_F(MainCommandsTest, ClosingAModifiedWindowAsksWithTheRealBox) {
  prompts_->save = nullptr;
  Act("NewAction").trigger();
  ASSERT_EQ(window_->Children().size(), 1);
  QString asked;
  QTimer::singleShot(0, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    asked = box->text();
    box->button(QMessageBox::No)->click();
  });
  window_->Children().first()->close();
  Settle();
  EXPECT_EQ(asked, "Would you like to save changes to \"Untitled-0\"?");
  EXPECT_TRUE(window_->Children().isEmpty());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("; ").toStdString();
}

// The whole session the editor exists for: two files from the command line, a mouse selection, cut, paste at
// the end, undo and redo, Save As WAV over an existing file, and quitting with No to All.
TEST_F(MainCommandsTest, AnEditingSessionFromStartToQuit) {
  const QString second = SecondTone();
  MakeWindow({tone_, second});
  ASSERT_EQ(Titles(), QStringList({"tone.wav", "second.wav"}));
  TMDIChild& child = *window_->ActiveChild();
  EXPECT_EQ(child.windowTitle(), "second.wav");
  EXPECT_EQ(window_->windowTitle(), "second.wav - Sonvale Audio Editor");
  EXPECT_EQ(child.Panel(0).text(), " Format: 48000 Hz, 2 Ch.");
  EXPECT_EQ(child.Panel(3).text(), "Duration: 00:00:01.000");

  // Drag across the middle of the waveform.
  TWaveView& view = child.View();
  const int y = view.height() / 2;
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(view.width() / 4, y));
  QTest::mouseMove(&view, QPoint(view.width() / 2, y));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(view.width() / 2, y));
  ASSERT_TRUE(view.HasSelection());
  EXPECT_TRUE(window_->SelectionBox().isChecked());
  const int64_t cutLength = view.SelEnd() - view.SelStart() + 1;
  EXPECT_TRUE(Act("CutAction").isEnabled());

  Act("CutAction").trigger();
  Settle();
  EXPECT_EQ(child.Document().Length, kFrames - cutLength);
  Act("PasteEndAction").trigger();
  Settle();
  EXPECT_EQ(child.Document().Length, kFrames);
  Act("UndoAction").trigger();
  Settle();
  EXPECT_EQ(child.Document().Length, kFrames - cutLength);
  Act("RedoAction").trigger();
  Settle();
  EXPECT_EQ(child.Document().Length, kFrames);
  EXPECT_TRUE(Act("SaveAction").isEnabled());

  // Save As WAV onto the other open file's name answers the overwrite question with Yes.
  const QString target = Root() + "/audio/result.wav";
  WriteTone(target);
  QString overwrite;
  prompts_->overwrite = [&](const QString& text) {
    overwrite = text;
    return true;
  };
  prompts_->saveName = [&](const QStringList&, int& filterIndex) {
    filterIndex = 1;
    return target;
  };
  AcceptWavSettings();
  Act("SaveAsAction").trigger();
  Settle();
  EXPECT_EQ(overwrite, "This file " + target + " already exists. Overwrite?");
  EXPECT_EQ(child.windowTitle(), "result.wav");
  EXPECT_FALSE(child.Document().Modified);
  EXPECT_EQ(FramesIn(target), kFrames);

  // Two modified documents at quitting: the first question offers No to All, and that answer closes both.
  window_->Children()[0]->View().SetSelectionNotify(true, 0, 9);
  window_->findChild<QMdiArea*>()->setActiveSubWindow(window_->Children()[0]);
  Act("DeleteAction").trigger();
  Settle();
  child.View().SetSelectionNotify(true, 0, 9);
  window_->findChild<QMdiArea*>()->setActiveSubWindow(&child);
  Act("MuteAction").trigger();
  Settle();
  questions_.clear();
  answers_ = {TSaveAnswer::NoToAll};
  EXPECT_TRUE(window_->close());
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(questions_[0].offerNoToAll);
  EXPECT_EQ(questions_[0].text, "Would you like to save changes to \"tone.wav\"?");
  EXPECT_EQ(FramesIn(tone_), kFrames);  // not saved
}

// Playback through a real player on a private sound server.
using MainPlaybackTest = testing::TWithSoundServer<MainCommandsTest>;

TEST_F(MainPlaybackTest, TheSpaceKeyStartsAndStopsUnlessStopHasAKeyOfItsOwn) {
  UseRealPlayers();
  TMDIChild& child = Open(tone_);
  QApplication::setActiveWindow(window_.get());
  child.View().setFocus();
  QTest::keyClick(&child.View(), Qt::Key_Space);
  ASSERT_TRUE(RunUntil([&] { return child.Playing(); }));
  EXPECT_EQ(Act("StopAction").shortcut(), QKeySequence(Qt::Key_Space));
  EXPECT_TRUE(Act("PlayAction").shortcut().isEmpty());
  EXPECT_TRUE(Act("StopAction").isEnabled());
  EXPECT_FALSE(Act("PlayAction").isEnabled());
  QTest::keyClick(&child.View(), Qt::Key_Space);
  ASSERT_TRUE(RunUntil([&] { return !child.Playing(); }));
  EXPECT_EQ(Act("PlayAction").shortcut(), QKeySequence(Qt::Key_Space));
  EXPECT_TRUE(Act("StopAction").shortcut().isEmpty());

  // With S on Stop, Space only starts and S stops.
  QDir().mkpath(config.datafolder);
  {
    QFile file(config.datafolder + "shortcuts.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PlayAction=Space\r\nStopAction=S\r\n");
  }
  MakeWindow();
  UseRealPlayers();
  TMDIChild& again = Open(tone_);
  QApplication::setActiveWindow(window_.get());
  again.View().setFocus();
  QTest::keyClick(&again.View(), Qt::Key_Space);
  ASSERT_TRUE(RunUntil([&] { return again.Playing(); }));
  EXPECT_EQ(Act("PlayAction").shortcut(), QKeySequence(Qt::Key_Space));
  EXPECT_EQ(Act("StopAction").shortcut(), QKeySequence(Qt::Key_S));
  QTest::keyClick(&again.View(), Qt::Key_S);
  EXPECT_TRUE(RunUntil([&] { return !again.Playing(); }));
}

TEST_F(MainPlaybackTest, SwitchingDocumentsStopsPlayback) {
  UseRealPlayers();
  TMDIChild& first = Open(tone_);
  TMDIChild& second = Open(SecondTone());
  window_->findChild<QMdiArea*>()->setActiveSubWindow(&first);
  Act("PlayLoopAction").trigger();
  ASSERT_TRUE(RunUntil([&] { return first.Playing(); }));
  EXPECT_FALSE(Act("PlayLoopAction").isEnabled());
  window_->findChild<QMdiArea*>()->setActiveSubWindow(&second);
  EXPECT_TRUE(RunUntil([&] { return !first.Playing(); }));
  EXPECT_TRUE(Act("PlayAction").isEnabled());
  EXPECT_FALSE(Act("StopAction").isEnabled());
}

}  // namespace
}  // namespace sonvale
