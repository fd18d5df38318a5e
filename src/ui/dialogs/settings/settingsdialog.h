// TSettingsDialog ("Settings"): the temporary folder, undo limit, update check, playback device, the eight
// waveform colours with the named colour profiles, the document window layout and the toolbar size, on four
// pages. It is made once, with the playback devices found at start-up, and shown again for every use.
//
// OK applies every page at once, in a fixed order (see accept()); Cancel drops the edits. Changes to the
// profile list (Add, Delete) are made to the list at once and stay even when the dialog is cancelled.
// The dialog knows nothing of the main window: what OK must do beyond the settings record reaches the
// window through TSettingsActions. The folder chooser, colour chooser and error box are replaceable, so
// that tests drive the dialog without modal boxes. User-interface thread only.
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

#include "ui/settings/colorprofiles.h"
#include "ui/settings/settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace sonvale {

class TColorPicker;
class TColorPreview;

// What OK asks of the rest of the editor. Each is called after the matching field of the record already
// holds the new value; an empty function is skipped.
struct TSettingsActions {
  // Every document window switches its player to device `index` of the device list.
  std::function<void(int index)> setPlaybackDevice;
  // Every document applies the new undo limit (0 = unlimited).
  std::function<void(int levels)> setUndoLevels;
  // Small (true) or large toolbar icons.
  std::function<void(bool small)> setupToolbar;
  // Every document view takes these colours and redraws.
  std::function<void(const TViewColors& colors)> setViewColors;
};

class TSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // `devices`: the descriptions of the playback devices, in device order.
  TSettingsDialog(const QStringList& devices, TSettingsActions actions, QWidget* parent = nullptr);

  // Loads the controls from `cfg` and `profiles`, shows the dialog modally and, on OK, applies it to them.
  // Returns whether it closed with OK. Both must outlive the call.
  bool Run(TConfig& cfg, TColorProfiles& profiles);
  // Run without the modal loop: loads the controls and keeps `cfg` and `profiles` as the targets of OK and
  // of the profile buttons. The caller shows the dialog.
  void Load(TConfig& cfg, TColorProfiles& profiles);

  // The folder chooser of Browse: the chosen folder, empty when cancelled.
  std::function<QString(const QString& title, const QString& start)> askFolder;
  // The application's error box.
  std::function<void(const QString& text)> showError;

  // The controls, for the caller's tests.
  QListWidget* PageList() const { return pages_; }
  QStackedWidget* Pages() const { return stack_; }
  QLineEdit* TempFolderEdit() const { return tempFolder_; }
  QPushButton* BrowseButton() const { return browse_; }
  QLineEdit* UndoEdit() const { return undo_; }
  QCheckBox* UpdatesBox() const { return updates_; }
  QComboBox* DeviceList() const { return devices_; }
  // In the order of the page: gradient from, to, scales, wave data, selection, text, grid lines, cursor.
  TColorPicker* Picker(int i) const { return pickers_[static_cast<size_t>(i)]; }
  TColorPreview* Preview() const { return preview_; }
  QComboBox* ProfileCombo() const { return profileCombo_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* DeleteButton() const { return delete_; }
  QButtonGroup* LayoutGroup() const { return layout_; }
  QComboBox* ToolbarList() const { return toolbar_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  // Applies the controls and closes with OK, even when the undo limit is not a number: that error is shown
  // and what comes after it in the order (toolbar, view colours) is not applied.
  void accept() override;

 private:
  QWidget* MakeSystemPage();
  QWidget* MakeDevicesPage(const QStringList& devices);
  QWidget* MakeColorsPage();
  QWidget* MakeLayoutPage();
  void Browse();
  void ProfileTextChanged();
  void ProfileChosen(int index);
  void AddProfile();
  void DeleteProfile();
  // The pickers' colours, and setting them.
  TViewColors PickerColors() const;
  void SetPickerColors(const TViewColors& colors);
  // The applying steps of OK; throws EConvertError for an undo limit that is not a number.
  void Apply();

  TSettingsActions actions_;
  TConfig* config_ = nullptr;
  TColorProfiles* profiles_ = nullptr;
  QListWidget* pages_;
  QStackedWidget* stack_;
  QLineEdit* tempFolder_ = nullptr;
  QPushButton* browse_ = nullptr;
  QLineEdit* undo_ = nullptr;
  QCheckBox* updates_ = nullptr;
  QComboBox* devices_ = nullptr;
  std::array<TColorPicker*, 8> pickers_{};
  TColorPreview* preview_ = nullptr;
  QComboBox* profileCombo_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QButtonGroup* layout_ = nullptr;
  QComboBox* toolbar_ = nullptr;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace sonvale
