// TEffectForm, the parameter rows of the effect dialogs, and the preview session.
#include "ui/dialogs/effects/effectform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "engine/effect.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

// The Preview button's two captions, translated when shown (never at start-up, before the translations load).
QString PreviewText() {
  return TEffectForm::tr("Preview");
}
QString StopText() {
  return TEffectForm::tr("Stop");
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint turns off Qt's default title-bar buttons and keeps
// the title.
TEffectForm::TEffectForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      group_(new QGroupBox(tr("  Settings    "), this)),
      ok_(new QPushButton(tr("Apply"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      preview_(new QPushButton(PreviewText(), this)),
      buttons_(new QHBoxLayout) {
  setWindowTitle(tr("Options"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group_, 1);
  buttons_->addStretch();
  buttons_->addWidget(preview_);
  buttons_->addWidget(ok_);
  buttons_->addWidget(cancel_);
  layout->addLayout(buttons_);
  // Apply is the default button, so Enter accepts.
  ok_->setDefault(true);
  // Preview has no handler of its own: the effect being set up attaches one.
  preview_->setAutoDefault(false);
  // exec() returns Accepted only through Apply; Cancel and any other reject give Rejected.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TEffectForm::AddResetAndBypass() {
  reset_ = new QPushButton(tr("Reset"), this);
  reset_->setAutoDefault(false);
  bypass_ = new QCheckBox(tr("Bypass"), this);
  buttons_->insertWidget(0, reset_);
  buttons_->insertWidget(1, bypass_);
  // The spacing goes in at index 1, between Reset and Bypass. The row becomes Reset, 8-pixel gap,
  // Bypass, stretch, Preview, Apply, Cancel.
  buttons_->insertSpacing(1, 8);
}

void TEffectForm::AddTop(QWidget* widget) {
  // layout() is the QVBoxLayout the constructor made, so the cast holds. Index 0 puts the widget
  // above the settings group, and stretch 1 makes it share the spare height with the group.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, widget, 1);
}

void TParamRow::SetEnabled(bool on) const {
  label->setEnabled(on);
  bar->setEnabled(on);
  edit->setEnabled(on);
}

TParamRow AddParamRow(QGridLayout& grid, QWidget* parent, int row, const QString& caption, int min, int max,
                      int position, TParamFormat format) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setRange(min, max);
  bar->setValue(position);
  bar->setMinimumWidth(240);
  // The box is built on the bar, so typing in it moves the bar and moving the bar updates it.
  // `parent` owns all three widgets; the row only points at them.
  TParamRow r{new QLabel(caption, parent), bar,
              new TParamSpinBox(*bar, format.decimals, format.unit, parent)};
  // The label's mnemonic moves focus to the bar.
  r.label->setBuddy(r.bar);
  grid.addWidget(r.label, row, 0);
  grid.addWidget(r.bar, row, 1);
  grid.addWidget(r.edit, row, 2);
  return r;
}

TPreviewSession::TPreviewSession(TEffectForm& form, TEffect& effect, const TEffectPreview& preview,
                                 std::function<void()> resetBeforePlay)
    : form_(form), preview_(preview), resetBeforePlay_(std::move(resetBeforePlay)) {
  // Any playback already running stops first, so the effect is never switched into a play that is
  // under way.
  if (preview_.view != nullptr) preview_.view->StopPlay();
  if (preview_.document != nullptr) {
    // The hook holds the effect by reference. The effect must outlive the session, and the
    // destructor clears the hook.
    preview_.document->FOnPlayProcess = [&effect](const float* in, float* out, int64_t frames) {
      return effect.Process(in, out, frames);
    };
  }
  // This connection has no context object and captures `this`, so only the explicit disconnect in
  // the destructor ends it.
  click_ = QObject::connect(form_.PreviewButton(), &QPushButton::clicked, [this] { TogglePreview(); });
  if (preview_.view != nullptr) {
    QPushButton* button = form_.PreviewButton();
    // The button is the context, so the connection also goes away if the button is destroyed.
    status_ = QObject::connect(preview_.view, &TWaveView::playStatusChanged, button,
                               [button](bool started) { button->setText(started ? StopText() : PreviewText()); });
  }
}

TPreviewSession::~TPreviewSession() {
  // Both connections are cut before StopPlay, so the status signal it may raise no longer reaches
  // the button; the caption is then set back by hand.
  QObject::disconnect(click_);
  QObject::disconnect(status_);
  if (preview_.view != nullptr) {
    preview_.view->StopPlay();
  }
  form_.PreviewButton()->setText(PreviewText());
  if (preview_.document != nullptr) preview_.document->FOnPlayProcess = nullptr;
}

void TPreviewSession::TogglePreview() {
  if (preview_.view == nullptr) return;
  // The caption stands for the play state: "Preview" means stopped, because the status connection
  // switches it to "Stop" while playing.
  if (form_.PreviewButton()->text() == PreviewText()) {
    if (resetBeforePlay_) resetBeforePlay_();
    preview_.view->Play(false);
  } else {
    preview_.view->StopPlay();
  }
}

bool RunPreviewDialog(TEffectForm& form, TEffect& effect, const TEffectPreview& preview,
                      const TPreviewHooks& hooks) {
  bool accepted = false;
  {
    // The inner scope ends the session (playback stopped, hook cleared) before resetState runs
    // below.
    TPreviewSession session(form, effect, preview, hooks.resetState);
    // Takes the handlers off the dialog when the run ends, so that they never point at a freed effect.
    struct TDetach {
      TEffectForm& form;
      QMetaObject::Connection bypass;
      ~TDetach() {
        form.onParamChanged = nullptr;
        QObject::disconnect(bypass);
      }
    } detach{form, {}};
    if (hooks.bypass != nullptr && form.BypassBox() != nullptr) {
      // The box is set from the effect's flag before the toggled connection exists, so this
      // setChecked writes nothing back.
      form.BypassBox()->setChecked(*hooks.bypass);
      bool* flag = hooks.bypass;
      detach.bypass =
          QObject::connect(form.BypassBox(), &QCheckBox::toggled, [flag](bool on) { *flag = on; });
    }
    form.onParamChanged = hooks.send;
    // Each tag is sent once, so the effect starts from the values the controls already hold,
    // including those kept from an earlier run of this dialog.
    for (const int tag : hooks.tags) hooks.send(tag);
    accepted = form.exec() == QDialog::Accepted;
  }
  // This runs after playback has stopped, so the effect leaves the dialog without state built up
  // by the preview, whether the user applied or cancelled.
  if (hooks.resetState) hooks.resetState();
  return accepted;
}

}  // namespace sonvale
