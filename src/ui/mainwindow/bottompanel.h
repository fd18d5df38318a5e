// TBottomPanel: the strip between the document area and the status bar — the selection's start and stop
// fields with their pick buttons, the selection's length and the Selection check box, the cursor display and
// the level meter.
//
// It owns its widgets and the fields' form (time or samples) and tells what the user did through signals;
// what that does to a document is the main window's business. User-interface thread only.
#pragma once

#include <QFrame>
#include <QString>
#include <cstdint>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace sonvale {

class TVUMeter;

class TBottomPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TBottomPanel(QWidget* parent = nullptr);

  QLineEdit& SelStartField() { return *selstart_; }
  QLineEdit& SelStopField() { return *selstop_; }
  // Read-only: what the start and stop fields span while the Selection box is on, in their form (End - Begin
  // as a time; the frames from Begin to End, both counted, as samples); empty otherwise.
  QLineEdit& SelLengthField() { return *sellength_; }
  QCheckBox& SelectionBox() { return *sel_; }
  QToolButton& PickStartButton() { return *pickStart_; }
  QToolButton& PickStopButton() { return *pickStop_; }
  QLabel& CursorDisplay() { return *timedisplay_; }
  TVUMeter& LevelMeter() { return *meter_; }

  // The fields' form: 0 a time (h:mm:ss.mmm, in a mask), 1 a number of samples. Their texts stay as they are.
  void SetScaleMode(int mode);
  // A time text laid out for a time field (right-aligned into the mask's three digits of hours).
  static QString TimeFieldText(int64_t ms);
  // The fields' text for a document without audio, in the current form.
  QString ZeroText() const;
  // Shows `text` in the start or stop field, laid out for the current form.
  void SetStartText(const QString& text);
  void SetStopText(const QString& text);
  // What the fields hold, in the current form; a malformed text raises the conversion error.
  int64_t StartFrame() const;
  int64_t StopFrame() const;
  int64_t StartMs() const;
  int64_t StopMs() const;
  // The check box, set without a selectionApplied signal.
  void SetSelected(bool selected);
  bool Selected() const;
  // The selection's widgets (check box, fields, pick buttons) take input only with audio to select.
  void SetSelectionEnabled(bool enabled);

 signals:
  // The Selection check box was clicked, or Enter pressed in a field (which checks the box first).
  void selectionApplied();
  void pickStartClicked();
  void pickStopClicked();

 private:
  void CreateSelectionGroup(QHBoxLayout& row);
  void CreateCursorGroup(QHBoxLayout& row);
  void CreateLevelsGroup(QHBoxLayout& row);
  void UpdateLength();
  QString LengthText() const;

  int mode_ = 0;
  QCheckBox* sel_ = nullptr;
  QLineEdit* selstart_ = nullptr;
  QLineEdit* selstop_ = nullptr;
  QLineEdit* sellength_ = nullptr;
  QToolButton* pickStart_ = nullptr;
  QToolButton* pickStop_ = nullptr;
  QLabel* timedisplay_ = nullptr;
  TVUMeter* meter_ = nullptr;
};

}  // namespace sonvale
