// The level effects' dialogs and their handlers: the effect takes the dialog's value after Apply.
#include "ui/dialogs/effects/volumedialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "ui/dialogs/effects/effectdialogs.h"
#include "effects/volumeeffects.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

TPercentForm::TPercentForm(QWidget* parent, const QString& caption, const QString& label, int min, int max,
                           int position, TParamFormat format, TDecibels decibels)
    : TEffectForm(parent) {
  setWindowTitle(caption);
  // None of these forms previews, so the base form's preview button is hidden.
  PreviewButton()->hide();
  auto* grid = new QGridLayout(EffectGroup());
  const TParamRow row = AddParamRow(*grid, EffectGroup(), 0, label, min, max, position, format);
  bar_ = row.bar;
  edit_ = row.edit;
  // Derived forms may rename these afterwards, as the smooth dialog does.
  bar_->setObjectName(QStringLiteral("PercentBar"));
  edit_->setObjectName(QStringLiteral("percentEdit"));
  // The decibel box shares bar_ with the percent box: a change in either moves the bar, and the
  // bar's valueChanged updates the other. For example, 50 % shows 20·log10(0.5) = −6.0 dB.
  if (decibels == TDecibels::With) {
    // Whole decibels a step: the steps people think in; one decimal shows what a percent is.
    decibels_ = new TParamSpinBox(*bar_, 1, TParamUnit::Decibel, TParamScale::PercentAsDecibels(), 1.0,
                                  EffectGroup());
    decibels_->setObjectName(QStringLiteral("decibelEdit"));
    grid->addWidget(decibels_, 0, 3);
  }
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TPercentForm::Load(int position) {
  // QSlider::setValue clamps the position to the bar's range.
  bar_->setValue(position);
}

int TPercentForm::Value() const {
  return bar_->value();
}

Tnormalizesettings::Tnormalizesettings(QWidget* parent)
    : TPercentForm(parent, tr("Normalization"), tr("Volume (%)"), 1, 100, 95, {0, TParamUnit::Percent},
                   TDecibels::With),
      dcoffset(new QCheckBox(tr("Remove DC offset"), EffectGroup())),
      individual(new QCheckBox(tr("Normalize channels independently"), EffectGroup())) {
  dcoffset->setObjectName(QStringLiteral("dcoffset"));
  individual->setObjectName(QStringLiteral("individual"));
  // This cast relies on TPercentForm's constructor having installed a QGridLayout on
  // EffectGroup().
  auto* grid = static_cast<QGridLayout*>(EffectGroup()->layout());
  // Rows 1 and 2 span 4 columns, so the check boxes also reach under the decibel box.
  grid->addWidget(dcoffset, 1, 0, 1, 4);
  grid->addWidget(individual, 2, 0, 1, 4);
}

void Tnormalizesettings::Load(const TNormalizeValue& value) {
  TPercentForm::Load(value.percent);
  dcoffset->setChecked(value.removeDc);
  individual->setChecked(value.independent);
}

TNormalizeValue Tnormalizesettings::Value() const {
  return {TPercentForm::Value(), dcoffset->isChecked(), individual->isChecked()};
}

Tamplifysettings::Tamplifysettings(QWidget* parent)
    : TPercentForm(parent, tr("Change Volume"), tr("Volume (%)"), 1, 200, 100, {0, TParamUnit::Percent},
                   TDecibels::With) {}

Tloudnesssettings::Tloudnesssettings(QWidget* parent)
    : TPercentForm(parent, tr("Loudness"), tr("Target loudness (LUFS)"), -400, 0, -160,
                   {1, TParamUnit::Lufs}),
      readings_(new TLoudnessReadings(EffectGroup())) {
  static_cast<QGridLayout*>(EffectGroup()->layout())->addWidget(readings_, 1, 0, 1, 3);
  // The bar holds tenths: position −160 is −16.0 LUFS, and the range −400..0 covers −40.0 to 0.0
  // LUFS.
  auto target = [this](int position) { readings_->SetTarget(position / 10.0); };
  connect(bar_, &QSlider::valueChanged, this, target);
  // Called once here because valueChanged does not fire for the bar's starting position.
  target(bar_->value());
}

void AddVolumeDialogs(TEffectDialogRegistry& registry) {
  registry.Add<TNormalize>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview&) {
    auto& normalize = AsKind<TNormalize>(effect);
    auto& dialog = dialogs.Dialog<Tnormalizesettings>();
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The value is read even when the dialog was cancelled, because the check boxes are taken
    // either way.
    const TNormalizeValue value = dialog.Value();
    // The target percent changes only on Apply.
    if (ok) normalize.percent = value.percent;
    // The two boxes are taken whatever the answer.
    normalize.removeDc = value.removeDc;
    normalize.independent = value.independent;
    return ok;
  });
  registry.Add<TAmplify>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview& preview) {
    auto& dialog = dialogs.Dialog<Tamplifysettings>();
    // The volume change is not previewed: nothing of the document plays while it is set.
    if (preview.view != nullptr) preview.view->StopPlay();
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Stopped again after the dialog closes, in case playback started while it was open.
    if (preview.view != nullptr) preview.view->StopPlay();
    if (ok) AsKind<TAmplify>(effect).percent = dialog.Value();
    return ok;
  });
  registry.Add<TLoudness>(
      [](TEffectDialogs& dialogs, TEffect& effect, bool hasSelection, const TEffectPreview&) {
        auto& dialog = dialogs.Dialog<Tloudnesssettings>();
        // Built before exec(), so measuring starts as the dialog opens; it is destroyed when the
        // handler returns on either path, which stops the measure and drops a reading still on its
        // way.
        const TLoudnessReadingRun readings(*dialog.Readings(), effect.Context.document, hasSelection);
        if (dialog.exec() != QDialog::Accepted) return false;
        // Stores the bar's position in tenths, not the LUFS value.
        AsKind<TLoudness>(effect).position = dialog.Value();
        return true;
      });
}

}  // namespace sonvale
