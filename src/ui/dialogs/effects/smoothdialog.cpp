// The "Smooth" dialog; the effect takes the length after Apply.
#include "ui/dialogs/effects/smoothdialog.h"

#include <QSlider>

namespace sonvale {

Tsmoothsettings::Tsmoothsettings(QWidget* parent)
    : TPercentForm(parent, tr("Smooth"), tr("Length (smpl):"), 2, 80, 4, {0, TParamUnit::None}) {
  bar_->setObjectName(QStringLiteral("lengthBar"));
  edit_->setObjectName(QStringLiteral("lengthEdit"));
}

}  // namespace sonvale
