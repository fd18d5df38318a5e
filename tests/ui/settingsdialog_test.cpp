// The settings dialog: what it shows, the order in which OK applies, Cancel, the undo limit that is not a
// number, Browse, the colour profiles (which outlive Cancel) and the colour pickers.
#include "ui/dialogs/settings/settingsdialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <string>
#include <vector>

#include "ui/dialogs/settings/colorpicker.h"
#include "ui/dialogs/settings/colorpreview.h"
#include "settingsfixture.h"

namespace sonvale {
namespace {

// The fields OK may change, as one comparable value.
auto Fields(const TConfig& c) {
  const TViewColors& k = c.colors;
  return std::make_tuple(c.tempfolder, c.pcard, k.backcolor1, k.backcolor2, k.scalecolor, k.wavecolor,
                         k.selectioncolor, k.textcolor, k.gridcolor, k.cursorcolor, c.layout, c.updates,
                         c.undolevels, c.toolbarmode);
}

bool SameColors(const TViewColors& a, const TViewColors& b) {
  return ProfileColors(a) == ProfileColors(b);
}

// Picks item `index` of a combo box the way a click in its list does.
void Choose(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Colours unlike every default, so that a value that was not applied shows.
TViewColors OtherColors() {
  TViewColors c;
  c.backcolor1 = 0x00010203;
  c.backcolor2 = 0x00040506;
  c.scalecolor = 0x00070809;
  c.wavecolor = 0x000A0B0C;
  c.selectioncolor = 0x000D0E0F;
  c.textcolor = 0x00101112;
  c.gridcolor = 0x00131415;
  c.cursorcolor = 0x00161718;
  return c;
}

class SettingsDialog : public TSettingsSandbox {
 protected:
  SettingsDialog()
      : dialog_({QStringLiteral("Default output"), QStringLiteral("Speakers"), QStringLiteral("Headphones")},
                Recording()) {
    dialog_.showError = [this](const QString& text) { errors_.push_back(text.toStdString()); };
    dialog_.askFolder = [this](const QString& title, const QString&) {
      folderTitles_.push_back(title.toStdString());
      return chosenFolder_;
    };
    cfg_.tempfolder = Root() + "/tmp/";
    profiles_ = {{QStringLiteral("Night"), ProfileColors(OtherColors())}, {QStringLiteral("Day"), {}}};
  }

  // Actions that note each call, with the record as it stood at that moment.
  TSettingsActions Recording() {
    TSettingsActions actions;
    actions.setPlaybackDevice = [this](int index) { Note("device " + std::to_string(index)); };
    actions.setUndoLevels = [this](int levels) { Note("undo " + std::to_string(levels)); };
    actions.setupToolbar = [this](bool small) { Note(small ? "toolbar small" : "toolbar large"); };
    actions.setViewColors = [this](const TViewColors& colors) {
      Note("colors");
      viewColors_ = colors;
    };
    return actions;
  }
  void Note(const std::string& call) {
    calls_.push_back(call);
    seen_.push_back(cfg_);
  }

  void Open() {
    dialog_.Load(cfg_, profiles_);
    dialog_.show();
  }

  // Sets every control to a value unlike `cfg_`'s.
  void ChangeEverything() {
    dialog_.TempFolderEdit()->setText(QStringLiteral("/no/such/folder/typed"));
    dialog_.DeviceList()->setCurrentIndex(2);
    const TViewColors pageOrder = OtherColors();
    const uint32_t inPageOrder[] = {pageOrder.backcolor1, pageOrder.backcolor2,     pageOrder.scalecolor,
                                    pageOrder.wavecolor,  pageOrder.selectioncolor, pageOrder.textcolor,
                                    pageOrder.gridcolor,  pageOrder.cursorcolor};
    for (int i = 0; i < 8; ++i) dialog_.Picker(i)->SetColor(inPageOrder[i]);
    dialog_.LayoutGroup()->button(2)->setChecked(true);
    dialog_.UpdatesBox()->setChecked(false);
    dialog_.UndoEdit()->setText(QStringLiteral("25"));
    dialog_.ToolbarList()->setCurrentIndex(1);
  }

  TConfig cfg_;
  TColorProfiles profiles_;
  TSettingsDialog dialog_;
  std::vector<std::string> calls_;
  std::vector<TConfig> seen_;  // the record at each call
  std::vector<std::string> errors_;
  std::vector<std::string> folderTitles_;
  QString chosenFolder_;
  TViewColors viewColors_;
};

TEST_F(SettingsDialog, ShowLoadsEveryControlFromTheRecordAndNoProfileIsChosen) {
  cfg_.pcard = 1;
  cfg_.colors = OtherColors();
  cfg_.layout = 0;
  cfg_.updates = false;
  cfg_.undolevels = 7;
  cfg_.toolbarmode = 1;
  Open();
  EXPECT_EQ(dialog_.TempFolderEdit()->text(), cfg_.tempfolder);
  EXPECT_EQ(dialog_.DeviceList()->currentText(), "Speakers");
  EXPECT_EQ(dialog_.LayoutGroup()->checkedId(), 0);
  EXPECT_FALSE(dialog_.UpdatesBox()->isChecked());
  EXPECT_EQ(dialog_.UndoEdit()->text(), "7");
  EXPECT_EQ(dialog_.ToolbarList()->currentIndex(), 1);
  EXPECT_EQ(dialog_.Picker(0)->Color(), cfg_.colors.backcolor1);
  EXPECT_EQ(dialog_.Picker(3)->Color(), cfg_.colors.wavecolor);
  EXPECT_EQ(dialog_.Picker(7)->Color(), cfg_.colors.cursorcolor);

  QComboBox* combo = dialog_.ProfileCombo();
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Night");
  EXPECT_EQ(combo->itemText(1), "Day");
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(combo->currentText(), "");
  EXPECT_FALSE(dialog_.AddButton()->isEnabled());
  EXPECT_FALSE(dialog_.DeleteButton()->isEnabled());

  // Shown again with a smaller list: the combo holds exactly the list, not what the last showing added.
  profiles_.pop_back();
  Open();
  EXPECT_EQ(combo->count(), 1);
}

TEST_F(SettingsDialog, OkAppliesEachPageInOrderAndCallsTheWindowWithTheNewValues) {
  bool ok = false;
  QTimer::singleShot(0, &dialog_, [&] {
    ChangeEverything();
    dialog_.OkButton()->click();
  });
  ok = dialog_.Run(cfg_, profiles_);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(dialog_.isVisible());

  EXPECT_EQ(cfg_.tempfolder, "/no/such/folder/typed");  // taken as typed: no separator added, nothing made
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/no/such/folder/typed")));
  EXPECT_EQ(cfg_.pcard, 2);
  EXPECT_TRUE(SameColors(cfg_.colors, OtherColors()));
  EXPECT_EQ(cfg_.layout, 2);
  EXPECT_FALSE(cfg_.updates);
  EXPECT_EQ(cfg_.undolevels, 25);
  EXPECT_EQ(cfg_.toolbarmode, 1);

  const std::vector<std::string> expected = {"device 2", "undo 25", "toolbar large", "colors"};
  ASSERT_EQ(calls_, expected);
  // Each call sees what came before it in the record, and not what comes after.
  EXPECT_EQ(seen_[0].tempfolder, "/no/such/folder/typed");
  EXPECT_EQ(seen_[0].pcard, 2);
  EXPECT_FALSE(SameColors(seen_[0].colors, OtherColors()));
  EXPECT_TRUE(SameColors(seen_[1].colors, OtherColors()));
  EXPECT_EQ(seen_[1].layout, 2);
  EXPECT_FALSE(seen_[1].updates);
  EXPECT_EQ(seen_[1].undolevels, 25);
  EXPECT_EQ(seen_[1].toolbarmode, 0);
  EXPECT_EQ(seen_[2].toolbarmode, 1);
  EXPECT_TRUE(SameColors(viewColors_, OtherColors()));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SettingsDialog, SmallIconsAskForTheSmallToolbar) {
  cfg_.toolbarmode = 1;
  Open();
  dialog_.ToolbarList()->setCurrentIndex(0);
  dialog_.OkButton()->click();
  EXPECT_EQ(cfg_.toolbarmode, 0);
  EXPECT_EQ(calls_[2], "toolbar small");
}

TEST_F(SettingsDialog, CancelChangesNothing) {
  const auto before = Fields(cfg_);
  QTimer::singleShot(0, &dialog_, [&] {
    ChangeEverything();
    dialog_.CancelButton()->click();
  });
  EXPECT_FALSE(dialog_.Run(cfg_, profiles_));
  EXPECT_EQ(Fields(cfg_), before);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SettingsDialog, AnUndoLimitThatIsNotANumberStopsOkAfterTheLayoutButTheDialogCloses) {
  const char* const texts[] = {"", "abc", "99999999999"};
  for (const char* text : texts) {
    SCOPED_TRACE(std::string("'") + text + "'");
    cfg_ = TConfig{};
    cfg_.tempfolder = Root() + "/tmp/";
    calls_.clear();
    errors_.clear();
    Open();
    ChangeEverything();
    dialog_.UndoEdit()->setText(QString::fromLatin1(text));
    dialog_.OkButton()->click();

    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], std::string("'") + text + "' is not a valid integer value");
    // Applied before the failing step:
    EXPECT_EQ(cfg_.tempfolder, "/no/such/folder/typed");
    EXPECT_EQ(cfg_.pcard, 2);
    EXPECT_TRUE(SameColors(cfg_.colors, OtherColors()));
    EXPECT_EQ(cfg_.layout, 2);
    EXPECT_FALSE(cfg_.updates);
    // Not applied from it on:
    EXPECT_EQ(cfg_.undolevels, 100);
    EXPECT_EQ(cfg_.toolbarmode, 0);
    EXPECT_EQ(calls_, std::vector<std::string>{"device 2"});
  }
}

TEST_F(SettingsDialog, WithoutPlaybackDevicesOkKeepsTheStoredDevice) {
  TSettingsDialog bare({}, Recording());
  cfg_.pcard = 3;
  bare.Load(cfg_, profiles_);
  bare.show();
  bare.OkButton()->click();
  EXPECT_EQ(cfg_.pcard, 3);
  EXPECT_EQ(calls_, (std::vector<std::string>{"undo 100", "toolbar small", "colors"}));
}

TEST_F(SettingsDialog, BrowseMakesTheChosenFolderAtOnceEvenWhenTheDialogIsCancelled) {
  Open();
  chosenFolder_ = Root() + "/chosen/deeper";
  dialog_.BrowseButton()->click();
  EXPECT_EQ(folderTitles_, std::vector<std::string>{"Select the folder for temporary files"});
  EXPECT_EQ(dialog_.TempFolderEdit()->text(), chosenFolder_ + "/");
  EXPECT_TRUE(QFileInfo(chosenFolder_).isDir());

  // The chooser cancelled: the edit keeps its text.
  chosenFolder_.clear();
  dialog_.BrowseButton()->click();
  EXPECT_EQ(dialog_.TempFolderEdit()->text(), Root() + "/chosen/deeper/");

  dialog_.CancelButton()->click();
  EXPECT_TRUE(QFileInfo(Root() + "/chosen/deeper").isDir());
  EXPECT_EQ(cfg_.tempfolder, Root() + "/tmp/");
}

TEST_F(SettingsDialog, BrowseToAFolderThatCannotBeMadeShowsAnErrorAndKeepsTheEdit) {
  QFile blocker(Root() + "/afile");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Open();
  chosenFolder_ = Root() + "/afile/sub";
  dialog_.BrowseButton()->click();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("afile/sub"), std::string::npos) << errors_[0];
  EXPECT_EQ(dialog_.TempFolderEdit()->text(), cfg_.tempfolder);
}

TEST_F(SettingsDialog, ChoosingAProfileSetsThePickersButOnlyOkSetsTheRecord) {
  Open();
  Choose(dialog_.ProfileCombo(), 0);  // "Night": OtherColors
  EXPECT_EQ(dialog_.ProfileCombo()->currentText(), "Night");
  EXPECT_TRUE(dialog_.AddButton()->isEnabled());
  EXPECT_TRUE(dialog_.DeleteButton()->isEnabled());
  // The page's order differs from the profile's: check each picker against its own colour.
  const TViewColors want = OtherColors();
  const uint32_t inPageOrder[] = {want.backcolor1,     want.backcolor2, want.scalecolor, want.wavecolor,
                                  want.selectioncolor, want.textcolor,  want.gridcolor,  want.cursorcolor};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog_.Picker(i)->Color(), inPageOrder[i]) << "picker " << i;
  EXPECT_TRUE(SameColors(dialog_.Preview()->Colors(), OtherColors()));
  EXPECT_TRUE(SameColors(cfg_.colors, TViewColors{}));

  dialog_.OkButton()->click();
  EXPECT_TRUE(SameColors(cfg_.colors, OtherColors()));
}

TEST_F(SettingsDialog, AddStoresTheColoursUnderTheExactNameOrUpdatesThatProfile) {
  Open();
  QComboBox* combo = dialog_.ProfileCombo();

  // A new name: appended with the pickers' colours, in the list and in the combo.
  combo->setEditText(QStringLiteral("Dusk"));
  dialog_.Picker(4)->SetColor(0x00123456);  // selection
  dialog_.AddButton()->click();
  ASSERT_EQ(profiles_.size(), 3u);
  EXPECT_EQ(profiles_[2].name, "Dusk");
  EXPECT_EQ(profiles_[2].colors[4], 0x00123456u);
  EXPECT_EQ(profiles_[2].colors[0], TViewColors{}.textcolor);
  EXPECT_EQ(combo->itemText(2), "Dusk");

  // Letter case counts: a second profile.
  combo->setEditText(QStringLiteral("dusk"));
  dialog_.AddButton()->click();
  ASSERT_EQ(profiles_.size(), 4u);
  EXPECT_EQ(profiles_[3].name, "dusk");

  // The same name after a colour change: that profile is updated, nothing is added.
  Choose(combo, 0);
  dialog_.Picker(7)->SetColor(0x00ABCDEF);  // cursor
  dialog_.AddButton()->click();
  ASSERT_EQ(profiles_.size(), 4u);
  EXPECT_EQ(profiles_[0].colors[7], 0x00ABCDEFu);
  EXPECT_EQ(profiles_[0].colors[1], OtherColors().backcolor1);

  // A name of blanks adds nothing, and the buttons say so.
  combo->setEditText(QStringLiteral("   "));
  EXPECT_FALSE(dialog_.AddButton()->isEnabled());
  EXPECT_FALSE(dialog_.DeleteButton()->isEnabled());
  dialog_.AddButton()->click();
  EXPECT_EQ(profiles_.size(), 4u);

  // All of it outlives Cancel.
  dialog_.CancelButton()->click();
  EXPECT_EQ(profiles_.size(), 4u);
  EXPECT_EQ(profiles_[0].colors[7], 0x00ABCDEFu);
}

TEST_F(SettingsDialog, DeleteRemovesTheProfileOfTheExactNameAndStaysDeletedAfterCancel) {
  Open();
  QComboBox* combo = dialog_.ProfileCombo();
  combo->setEditText(QStringLiteral("night"));  // no such profile: letter case counts
  dialog_.DeleteButton()->click();
  EXPECT_EQ(profiles_.size(), 2u);

  Choose(combo, 0);
  dialog_.DeleteButton()->click();
  ASSERT_EQ(profiles_.size(), 1u);
  EXPECT_EQ(profiles_[0].name, "Day");
  ASSERT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->itemText(0), "Day");
  EXPECT_EQ(combo->currentText(), "");
  EXPECT_FALSE(dialog_.DeleteButton()->isEnabled());

  dialog_.CancelButton()->click();
  EXPECT_EQ(profiles_.size(), 1u);
  const QString file = Root() + "/colorprofiles.xml";
  ASSERT_EQ(SaveColorProfiles(file, profiles_), "");
  TColorProfiles saved;
  ASSERT_EQ(LoadColorProfiles(file, saved), "");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Day");
}

// Pictures of the four pages, written for a person to look at. Each page shows its own controls.
TEST_F(SettingsDialog, PicturesOfThePages) {
  cfg_.colors.selectioncolor = 0x0000FF00;  // lime: its swatch must show on the colours page
  Open();
  dialog_.adjustSize();
  const char* const names[] = {"system", "devices", "colors", "layout"};
  for (int page = 0; page < 4; ++page) {
    dialog_.PageList()->setCurrentRow(page);
    EXPECT_EQ(dialog_.Pages()->currentIndex(), page);
    const QImage picture = dialog_.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    picture.save(QStringLiteral(SONVALE_UI_TEST_OUTPUT "/settings_%1.png").arg(names[page]));
    bool lime = false;
    for (int y = 0; y < picture.height() && !lime; ++y)
      for (int x = 0; x < picture.width() && !lime; ++x) lime = picture.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_EQ(lime, page == 2) << names[page];
  }
}

// ---- the colour picker on its own ----

TEST(ColorPicker, DefaultNamedAndUnnamedColoursShowAsTheirEntries) {
  struct Case {
    uint32_t value;
    const char* shown;
  };
  const Case cases[] = {
      {0x00996C41, "Default"},      // the picker's default
      {0x0000FFFF, "Yellow"},       // a standard colour
      {0x00C0DCC0, "Money Green"},  // an extended one
      {0x00332211, "#112233"},      // no name: red in the lowest byte
      {0xFF00000F, "Button Face"},  // a system colour
  };
  TColorPicker picker(0x00996C41);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    picker.SetColor(c.value);
    EXPECT_EQ(picker.currentText(), c.shown);
    EXPECT_EQ(picker.Color(), c.value);
  }
  // One entry for the unnamed colour, however many were set.
  EXPECT_EQ(picker.findText(QStringLiteral("#112233")), -1);
  EXPECT_EQ(picker.findText(QStringLiteral("Button Face")), picker.count() - 2);
}

TEST(ColorPicker, DefaultGivesEachPickersOwnDefault) {
  TSettingsDialog dialog({}, {});
  const TViewColors defaults;
  const uint32_t inPageOrder[] = {defaults.backcolor1, defaults.backcolor2,     defaults.scalecolor,
                                  defaults.wavecolor,  defaults.selectioncolor, defaults.textcolor,
                                  defaults.gridcolor,  defaults.cursorcolor};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    TColorPicker* picker = dialog.Picker(i);
    picker->SetColor(0x00123456);
    ASSERT_EQ(picker->Color(), 0x00123456u);
    picker->setCurrentIndex(picker->findText(QStringLiteral("Default")));
    EXPECT_EQ(picker->Color(), inPageOrder[i]);
  }
}

TEST(ColorPicker, CustomAsksForAColourAndCancelGoesBack) {
  TColorPicker picker(0x00000000);
  picker.SetColor(0x0000FFFF);
  std::optional<QColor> answer = QColor(10, 20, 30);
  QColor offered;
  picker.askColor = [&](const QColor& initial) {
    offered = initial;
    return answer;
  };
  std::vector<uint32_t> changes;
  QObject::connect(&picker, &TColorPicker::colorChanged, [&](uint32_t v) { changes.push_back(v); });

  picker.setCurrentIndex(picker.findText(QStringLiteral("Custom...")));
  EXPECT_EQ(offered, QColor(255, 255, 0));  // starts at the current colour
  EXPECT_EQ(picker.Color(), 0x001E140Au);
  EXPECT_EQ(picker.currentText(), "#0A141E");

  answer = std::nullopt;
  picker.setCurrentIndex(picker.findText(QStringLiteral("Custom...")));
  EXPECT_EQ(picker.Color(), 0x001E140Au);
  EXPECT_EQ(picker.currentText(), "#0A141E");
  EXPECT_EQ(changes, std::vector<uint32_t>{0x001E140Au});
}

}  // namespace
}  // namespace sonvale
