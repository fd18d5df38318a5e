// The "Fade" dialog and its handler: the effect takes the chosen curve after Apply.
#include "ui/dialogs/effects/fadedialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ui/dialogs/effects/effectdialogs.h"
#include "dsp/fade.h"
#include "effects/fadeeffect.h"
#include "ui/dialogs/effects/plotframe.h"

namespace sonvale {

Tfadesettings::Tfadesettings(QWidget* parent)
    : TEffectForm(parent), image_(new TPlotImage(this)), curveBox_(new QComboBox(EffectGroup())) {
  setWindowTitle(tr("Fade"));
  // Fade has no preview: its handler calls exec() directly and makes no preview session.
  PreviewButton()->hide();
  image_->setObjectName(QStringLiteral("BiquadImage"));
  image_->setFixedHeight(248);
  image_->setMinimumWidth(460);
  AddTop(image_);
  curveBox_->setObjectName(QStringLiteral("curveBox"));
  // One entry per curve, in order, so the box's index is the curve number that Value() returns and
  // Compute draws.
  for (int curve = 0; curve < kFadeCurves; ++curve)
    curveBox_->addItem(QString::fromUtf8(FadeCurveName(curve)));
  auto* row = new QHBoxLayout(EffectGroup());
  auto* label = new QLabel(tr("Fade curve:"), EffectGroup());
  label->setBuddy(curveBox_);
  row->addWidget(label);
  row->addWidget(curveBox_, 1);
  // The gains are one per pixel column, so a new width needs a new computation.
  image_->onResize = [this](int width) { viz_.Compute(curveBox_->currentIndex(), direction_, width); };
  image_->onDraw = [this](QPainter& painter, const QRect& rect) { viz_.Draw(painter, rect); };
  // A new choice recomputes the gains and repaints.
  connect(curveBox_, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
}

void Tfadesettings::SetDirection(int direction) {
  direction_ = direction;
  Redraw();
}

void Tfadesettings::Load(int curve) {
  // An index outside the list leaves the current choice as it is.
  if (curve >= 0 && curve < curveBox_->count()) curveBox_->setCurrentIndex(curve);
}

int Tfadesettings::Value() const {
  return curveBox_->currentIndex();
}

void Tfadesettings::Redraw() {
  viz_.Compute(curveBox_->currentIndex(), direction_, image_->width());
  image_->update();
}

void AddFadeDialogs(TEffectDialogRegistry& registry) {
  // The selection flag and the preview target go unused here.
  registry.Add<TFade>([](TEffectDialogs& dialogs, TEffect& effect, bool, const TEffectPreview&) {
    auto& fade = AsKind<TFade>(effect);
    auto& dialog = dialogs.Dialog<Tfadesettings>();
    // The direction is set before exec, so the drawing shows the fade the way it will be applied.
    dialog.SetDirection(fade.Direction());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The effect changes only after Apply; Cancel leaves its curve untouched.
    fade.curve = dialog.Value();
    return true;
  });
}

}  // namespace sonvale
