// TEffectForm: the common frame of the effect dialogs, and the pieces the dialogs share: a labelled track bar
// with the box that shows and takes its value, and the preview session that routes a document's playback
// through an effect while its dialog is open.
//
// The dialogs live as long as the editor, so their controls keep what the user last set. Everything here
// runs on the user-interface thread, like the player's refill that calls the effect during preview, so a
// parameter change always falls between two blocks and needs no lock.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "ui/dialogs/effects/paramspinbox.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace sonvale {

class TEffect;
class TWaveView;
class Twavefile;

// The document a dialog previews on and the view that plays it; either may be missing (no preview then).
struct TEffectPreview {
  Twavefile* document = nullptr;
  TWaveView* view = nullptr;
};

class TEffectForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEffectForm(QWidget* parent = nullptr);

  QGroupBox* EffectGroup() const { return group_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* PreviewButton() const { return preview_; }
  // Reset and bypass controls of the previewable dialogs; nullptr where the dialog has none.
  QPushButton* ResetButton() const { return reset_; }
  QCheckBox* BypassBox() const { return bypass_; }

  // Attached by the effect being set up: takes the value of the control with this tag into the effect.
  std::function<void(int tag)> onParamChanged;

 protected:
  // A control's value changed: hands it to the effect being set up, if any.
  void ParamChanged(int tag) {
    if (onParamChanged) onParamChanged(tag);
  }
  // Adds "Reset" and "Bypass" to the button row (left of Preview).
  void AddResetAndBypass();
  // Puts `widget` above the settings group (the response drawings).
  void AddTop(QWidget* widget);

 private:
  QGroupBox* group_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* preview_;
  QPushButton* reset_ = nullptr;
  QCheckBox* bypass_ = nullptr;
  QHBoxLayout* buttons_;
};

// One parameter row: a caption, a horizontal track bar and the box that shows and takes the bar's value.
struct TParamRow {
  QLabel* label;
  QSlider* bar;
  TParamSpinBox* edit;
  void SetEnabled(bool on) const;
};
// How a row shows its bar's position: in tenths with one decimal ("-16.0"), or whole; and its unit.
struct TParamFormat {
  int decimals = 0;
  TParamUnit unit = TParamUnit::None;
};
// Adds a row to `grid` (in the group `parent`) at `row`: caption, bar from min to max at `position`, value
// box.
TParamRow AddParamRow(QGridLayout& grid, QWidget* parent, int row, const QString& caption, int min, int max,
                      int position, TParamFormat format);

// While it lives, the document's playback runs through the effect and the form's Preview button starts and
// stops it. Made right before the dialog is shown; its end stops playback and takes everything back.
class TPreviewSession {
 public:
  // `resetBeforePlay`, when set, clears the effect's state before each preview starts.
  TPreviewSession(TEffectForm& form, TEffect& effect, const TEffectPreview& preview,
                  std::function<void()> resetBeforePlay = {});
  ~TPreviewSession();
  TPreviewSession(const TPreviewSession&) = delete;
  TPreviewSession& operator=(const TPreviewSession&) = delete;

  // The Preview button's handler: starts playback as the Play command does, or stops it.
  void TogglePreview();

 private:
  TEffectForm& form_;
  TEffectPreview preview_;
  std::function<void()> resetBeforePlay_;
  QMetaObject::Connection click_;
  QMetaObject::Connection status_;  // the preview button follows the play status
};

// What a previewable dialog's run needs of its effect.
struct TPreviewHooks {
  std::vector<int> tags;             // the tags of the dialog's parameter controls, sent once before showing
  std::function<void(int)> send;     // takes the control with this tag into the effect
  bool* bypass = nullptr;            // the effect's bypass flag, where the dialog has a bypass box
  std::function<void()> resetState;  // where set: clears the effect's state before each preview and after
};
// The previewable-effect run: preview session, bypass box, every parameter sent, the dialog shown modally,
// everything taken back. Returns whether the dialog closed with Apply.
bool RunPreviewDialog(TEffectForm& form, TEffect& effect, const TEffectPreview& preview,
                      const TPreviewHooks& hooks);

}  // namespace sonvale
