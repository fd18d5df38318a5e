// The command table as the rest of the editor reads it: the order of "shortcuts.txt", the lookup of a
// command's action, and the binding of handlers by name, which refuses names that would never run.
#include "ui/commands/commandlist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QObject>
#include <stdexcept>

#include "ui/commands/commandbindings.h"

namespace sonvale {
namespace {

// Code names commands by identifier; each identifier must reach the row of its own name, or a handler would
// run for another command.
TEST(CommandTable, EachIdentifierReachesTheRowOfItsName) {
  // A sample of identifiers with the row name each must reach, from the start of the shortcut
  // order to near its end.
  const struct {
    TCommand command;
    const char* name;
  } cases[] = {
      {TCommand::NewAction, "NewAction"},         {TCommand::CloseAll, "CloseAll"},
      {TCommand::MsScalesAction, "MsScalesAction"}, {TCommand::PlayAction, "PlayAction"},
      {TCommand::FrequencyAction, "FrequencyAction"}, {TCommand::AboutAction, "AboutAction"},
  };
  // EXPECT_STREQ compares the text, so a row that holds an equal name in other storage still
  // passes.
  for (const auto& c : cases) EXPECT_STREQ(CommandInfo(c.command).name, c.name);
  // Compares addresses: if two rows shared an identifier or a name, CommandInfo or FindCommand
  // could return only one of them, and the other row would fail here.
  for (const TCommandInfo& info : MainCommands()) {
    SCOPED_TRACE(info.name);
    EXPECT_EQ(&CommandInfo(info.id), &info);
    EXPECT_EQ(FindCommand(info.name), &info);
  }
}

// Other programs and older versions read and write the file in this order, whatever the menus show.
TEST(CommandTable, TheShortcutFileKeepsItsCommandOrder) {
  // The exact names in file order, spelled exactly as they stand, because the file is matched by
  // text; adding, removing or moving a command breaks this list.
  const std::vector<std::string> expected = {"NewAction",
                                             "OpenAction",
                                             "DuplicateAction",
                                             "SaveAction",
                                             "SaveAsAction",
                                             "SaveSelectedAction",
                                             "CloseAction",
                                             "CloseAll",
                                             "PropertiesAction",
                                             "EditTagsAction",
                                             "SettingsAction",
                                             "KeysboardAction",
                                             "ExitAction",
                                             "ZoomInAction",
                                             "ZoomOutAction",
                                             "ZoomFullAction",
                                             "Zoom11Action",
                                             "ZoomToSelectionAction",
                                             "VZoomInAction",
                                             "VZoomOutAction",
                                             "VZoomAllAction",
                                             "MsScalesAction",
                                             "SmplScalesAction",
                                             "UndoAction",
                                             "RedoAction",
                                             "CutAction",
                                             "CopyAction",
                                             "PasteAction",
                                             "PasteBeginningAction",
                                             "PasteEndAction",
                                             "PasteReplaceAction",
                                             "PasteOverwriteAction",
                                             "PasteMixAction",
                                             "DeleteAction",
                                             "TrimAction",
                                             "TrimSilenceAction",
                                             "MuteAction",
                                             "InsertSilenceAction",
                                             "SwapAction",
                                             "SplitAction",
                                             "BeginSelectionAction",
                                             "EndSelectionAction",
                                             "SnapSelectionAction",
                                             "DeselectAction",
                                             "SelectFromBeginningAction",
                                             "SelectFromEndAction",
                                             "SelectViewAction",
                                             "SelectAllAction",
                                             "GoStartAction",
                                             "PlayAction",
                                             "StopAction",
                                             "PlayLoopAction",
                                             "PauseAction",
                                             "GoEndAction",
                                             "ForwardAction",
                                             "RewindAction",
                                             "FadeInAction",
                                             "FadeOutAction",
                                             "NormalizeAction",
                                             "ReverseAction",
                                             "InvertAction",
                                             "AplifyAction",
                                             "ConvertAction",
                                             "LowPassAction",
                                             "EqualizerAction",
                                             "SmoothAction",
                                             "NoiseGateAction",
                                             "LimiterAction",
                                             "CompressorAction",
                                             "LoudnessAction",
                                             "DeclickerAction",
                                             "WindowCascade",
                                             "WindowTileHorizontal",
                                             "WindowTileVertical",
                                             "WindowMinimizeAll",
                                             "WindowArrange",
                                             "HelpContentAction",
                                             "CheckUpdatesAction",
                                             "AboutAction",
                                             "RecordAction",
                                             "AddMarkerAction",
                                             "AddRegionAction",
                                             "DeleteMarkerAction",
                                             "RenameMarkerAction",
                                             "NextMarkerAction",
                                             "PreviousMarkerAction",
                                             "SaveRegionsAction",
                                             "ImportLabelsAction",
                                             "ExportLabelsAction",
                                             "MarkersWindowAction",
                                             "MarkersAtSilencesAction"};
  // Copying into std::string makes the comparison by text, one element at a time, so any
  // difference in count, order or spelling fails, and gtest prints both lists.
  const std::vector<std::string> names(CommandNames().begin(), CommandNames().end());
  EXPECT_EQ(names, expected);
}

// An owner with the actions of two commands only, as a window that has not made the rest.
class CommandBinding : public ::testing::Test {
 protected:
  // Makes actions for only two commands, with owner_ as their parent; every other command in the
  // table has no action under this owner.
  void SetUp() override {
    for (const char* name : {"PlayAction", "StopAction"}) MakeCommandAction(&owner_, *FindCommand(name));
  }

  // Finds the action among owner_'s children by object name, so it depends on MakeCommandAction
  // naming each action after its command; tests call it only for the two names made in SetUp.
  QAction& Action(const char* name) { return *owner_.findChild<QAction*>(name); }

  // owner_ is declared before bindings_, so members are destroyed in reverse order and the
  // bindings go before the actions they were attached to.
  QObject owner_;
  TCommandBindings bindings_;
};

TEST_F(CommandBinding, AHandlerRunsOnlyForItsOwnCommand) {
  int plays = 0;
  bindings_.Bind(owner_, "PlayAction", [&plays] { ++plays; });
  EXPECT_TRUE(bindings_.Bound("PlayAction"));
  EXPECT_FALSE(bindings_.Bound("StopAction"));
  // Triggering Stop first shows that the Play handler is tied to its own action, not to every
  // action of the owner.
  Action("StopAction").trigger();
  EXPECT_EQ(plays, 0);
  Action("PlayAction").trigger();
  EXPECT_EQ(plays, 1);
  // The lookup by name returns the very object that SetUp made, not a new action.
  EXPECT_EQ(&CommandAction(owner_, "PlayAction"), &Action("PlayAction"));
}

// Play is bound first so that the last case can try to bind a name a second time.
TEST_F(CommandBinding, NamesThatWouldNeverRunAreRefused) {
  bindings_.Bind(owner_, "PlayAction", [] {});
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"NoSuchAction", "not in the table"},
      {"playaction", "letter case differs"},
      {"AmplifyAction", "the table spells it AplifyAction"},
      {"", "empty"},
      {"PauseAction", "in the table, but the owner has no action for it"},
      {"PlayAction", "bound already"},
  };
  for (const auto& c : cases) {
    bool ran = false;
    // A fresh flag for each case; every refusal must come as std::logic_error at bind time, not as
    // a handler that silently never runs.
    EXPECT_THROW(bindings_.Bind(owner_, c.name, [&ran] { ran = true; }), std::logic_error) << c.why;
    // Fires the action where one exists (here only PlayAction, whose earlier handler runs
    // instead), so a handler attached despite the throw would set the flag; names with no action
    // trigger nothing.
    if (QAction* action = owner_.findChild<QAction*>(c.name)) action->trigger();
    EXPECT_FALSE(ran) << c.why;
  }
  // A refused bind leaves no record: PauseAction is still reported as unbound.
  EXPECT_FALSE(bindings_.Bound("PauseAction"));
  // The lookup refuses a name outside the table the same way binding does, with std::logic_error.
  EXPECT_THROW(CommandAction(owner_, "NoSuchAction"), std::logic_error);
}

}  // namespace
}  // namespace sonvale
