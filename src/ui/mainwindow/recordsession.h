// TRecordSession: what the Record command runs — the record panel (TRecordDialog), the input device held
// open while the panel shows (TRecorder), and the take's way into a document window.
//
// The panel lists the input devices on a thread of its own (listing waits for the sound server) and opens
// the chosen one at once, so its meter runs before a take. Record makes the take's document window (a new
// one, or the active one at its cursor or in place of its selection), and while the take runs a timer feeds
// the meter, lets the document show what arrived (the view following the end) and watches for the device
// ending and the disk filling: either ends the take, keeps it and says what happened. Stop ends the take as
// one undo step; dropouts are counted while it runs and listed with their times when it ends. Closing the
// panel ends a running take (kept) and frees the device. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/captureinput.h"
#include "engine/framerange.h"

class QWidget;

namespace sonvale {

class TCaptureDeviceWatch;
class TMDIChild;
class TRecordDialog;
class TRecorder;
struct TRecordChoice;

class TRecordSession : public QObject {
  Q_OBJECT

 public:
  // What the session needs of the main window.
  struct THooks {
    std::function<TMDIChild*()> activeChild;
    // A new, empty, ready document window of `rate` and `channels`, made active.
    std::function<TMDIChild*(int rate, int channels)> newChild;
    // A message for a person (why a take ended, its dropouts, why it could not start).
    std::function<void(const QString& text)> showMessage;
    // The command states may have changed (a take started or ended).
    std::function<void()> stateChanged;
  };

  // How often the meter and the take's progress are looked at, and the document shown anew.
  static constexpr int kTickMs = 50;
  static constexpr int kShowEveryTicks = 2;
  // At most this many dropouts are listed one by one when a take ends.
  static constexpr int kListedDropouts = 20;

  TRecordSession(QWidget& window, THooks hooks);
  // Ends a running take (kept) and waits for a device listing that still runs.
  ~TRecordSession() override;
  TRecordSession(const TRecordSession&) = delete;
  TRecordSession& operator=(const TRecordSession&) = delete;

  // The Record command: shows the panel (made on first use) with the stored choice, lists the devices and
  // opens the chosen one; raises the panel when it shows already.
  void Show();
  // Whether a take runs (also while paused).
  bool Recording() const;
  // Ends a running take, keeping it; nothing without one.
  void Stop();
  // The active document window changed or its selection did: the panel offers what it can now take.
  void DocumentChanged();

  // The panel, or nullptr before the first Show.
  TRecordDialog* Dialog() const { return dialog_.get(); }
  // The open device, or nullptr.
  TRecorder* Recorder() const { return recorder_.get(); }
  // The window the running take goes into, or nullptr.
  TMDIChild* Target() const { return target_; }

 private:
  // Puts the panel where it hides the least of the documents (the first time it shows).
  void PlaceDialog();
  void StartListing();
  void Listed(const std::vector<TCaptureDeviceInfo>& devices, const QString& error);
  // Opens the device the panel names, with the take's format the destination asks for.
  void OpenDevice();
  void CloseDevice();
  void ChoiceChanged();
  void StartTake();
  void PauseOrResume();
  // Ends the running take: the document keeps it; `why` (when not empty) and the dropouts are told.
  void FinishTake(const QString& why);
  void Tick();
  // The server's inputs changed: the panel lists them again unless a take runs.
  void DevicesChanged();
  void FeedMeter();
  // Scrolls the target's view so that the take's end shows.
  void FollowEnd();
  void Closing();
  void StoreChoice(const TRecordChoice& choice);
  // The document the panel offers to record into: the active one, ready, of one or two channels.
  TMDIChild* OfferedDocument() const;

  QWidget& window_;
  THooks hooks_;
  std::unique_ptr<TRecordDialog> dialog_;
  std::unique_ptr<TRecorder> recorder_;
  std::unique_ptr<TCaptureDeviceWatch> watch_;
  QPointer<TMDIChild> document_;  // the document offered to record into
  QPointer<TMDIChild> target_;    // the document the running take goes into
  TFrameRange takeRange_;
  bool wholeTake_ = false;  // the take is the whole document: the view shows all of it
  int ticks_ = 0;
  QTimer timer_;
  std::thread lister_;
  bool listing_ = false;
  bool placed_ = false;
  bool deviceListed_ = false;  // a list with at least one device has arrived
};

}  // namespace sonvale
