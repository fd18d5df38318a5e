// TRecordDialog ("Record"): the record panel. A person picks the input device, the rate and channels of a
// new document's take and where the take goes, watches the input's level (peak hold and clip marks) before
// and during the take, and drives the take with Record, Pause/Resume and Stop while the elapsed time, the
// disk time left and the dropouts show.
//
// The window is modeless, so that the document and its growing waveform stay in view. It edits values and
// shows state only: what its buttons and choices mean for a device and a document is the main window's
// (the recording session), which calls the Show* methods and feeds the meter. User-interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "audio/captureinput.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace sonvale {

class TVUMeter;

// Where a take goes: a new document, or the active document at its cursor (inserted) or in place of its
// selection. Stored in the settings by these numbers.
enum class TRecordDestination { NewDocument = 0, InsertAtCursor = 1, ReplaceSelection = 2 };

// What the person chose.
struct TRecordChoice {
  QString device;    // a device's name; empty: the default input
  int rate = 0;      // a new document's rate; 0: the device's own
  int channels = 2;  // a new document's channels: 1 or 2
  TRecordDestination destination = TRecordDestination::NewDocument;
  friend bool operator==(const TRecordChoice&, const TRecordChoice&) = default;
};

// The active document as the dialog offers it: none, or its name and format and whether it has a selection.
struct TRecordDocument {
  bool present = false;
  bool selection = false;
  QString name;
  int rate = 0;
  int channels = 0;
};

// What the panel shows. Listing: the devices are being listed. NoDevice: none could be opened (a message
// stands where the meter was). Monitoring: the meter runs, no take.
enum class TRecordPanelState { Listing, NoDevice, Monitoring, Recording, Paused };

class TRecordDialog : public QDialog {
  Q_OBJECT

 public:
  // The rates offered after "the device's own".
  static constexpr int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

  explicit TRecordDialog(QWidget* parent = nullptr);
  ~TRecordDialog() override;

  // Takes `choice`; a device not (yet) listed is remembered and picked once a list holds it.
  void Load(const TRecordChoice& choice);
  TRecordChoice Value() const;

  // "Listing input devices...": the list is on its way; Record waits.
  void ShowListing();
  // The listed devices, the default marked; picks the chosen device, else the default, else the first.
  // An empty list shows as ShowNoDevice would.
  void ShowDevices(const std::vector<TCaptureDeviceInfo>& devices);
  // No input can be opened: `why` stands where the meter was, Record is off until Refresh finds one.
  void ShowNoDevice(const QString& why);
  // The active document, which decides which destinations are offered; a destination it does not offer
  // falls back to a new document.
  void ShowDocument(const TRecordDocument& document);
  // Monitoring, Recording or Paused (the device is open).
  void ShowState(TRecordPanelState state);
  // The take's progress: seconds recorded, seconds of room left on the disk (negative: unknown), dropouts.
  void ShowProgress(double elapsed, double roomLeft, int dropouts);

  TRecordPanelState State() const { return state_; }
  TVUMeter& Meter() const { return *meter_; }

  // The texts of the progress line, for a person: "00:01:05", "3 h 12 min left on disk", "2 dropouts".
  static QString ElapsedText(double seconds);
  static QString RoomText(double seconds);
  static QString DropoutText(int dropouts);

  QComboBox* DeviceBox() const { return deviceBox_; }
  QComboBox* RateBox() const { return rateBox_; }
  QComboBox* ChannelsBox() const { return channelsBox_; }
  QLabel* FormatLabel() const { return formatLabel_; }
  QRadioButton* DestinationButton(TRecordDestination destination) const;
  QLabel* StatusLabel() const { return status_; }
  QLabel* ElapsedLabel() const { return elapsed_; }
  QLabel* RoomLabel() const { return room_; }
  QLabel* DropoutLabel() const { return dropouts_; }
  QPushButton* RecordButton() const { return record_; }
  QPushButton* PauseButton() const { return pause_; }
  QPushButton* StopButton() const { return stop_; }
  QPushButton* RefreshButton() const { return refresh_; }

 signals:
  // The device, the rate, the channels or the destination changed (by the person or by a new list).
  void choiceChanged();
  void recordClicked();
  // Pause while recording, Resume while paused.
  void pauseClicked();
  void stopClicked();
  void refreshClicked();
  // The window is closing (Close, Escape, the title bar's button).
  void closing();

 public slots:
  void reject() override;

 private:
  // The rate box's first entry names the selected device's own rate.
  void ShowDeviceRate();
  // Enables the controls and fills the format line for the state, the destination and the document.
  void Refresh();
  void SelectDevice(const QString& name);

  QComboBox* deviceBox_;
  QPushButton* refresh_;
  QComboBox* rateBox_;
  QComboBox* channelsBox_;
  QLabel* formatLabel_;
  QButtonGroup* destinations_;
  QLabel* status_;
  TVUMeter* meter_;
  QLabel* elapsed_;
  QLabel* room_;
  QLabel* dropouts_;
  QPushButton* record_;
  QPushButton* pause_;
  QPushButton* stop_;
  QPushButton* close_;

  std::vector<TCaptureDeviceInfo> devices_;
  QString wantedDevice_;  // the loaded device, until a list holds it
  TRecordDocument document_;
  TRecordPanelState state_ = TRecordPanelState::Listing;
  bool filling_ = false;  // the boxes are being filled: no choiceChanged
};

}  // namespace sonvale
