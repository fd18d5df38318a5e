// Tsmoothsettings: the "Smooth" dialog: the window length of the moving average. No preview.
#pragma once

#include "ui/dialogs/effects/volumedialogs.h"

namespace sonvale {

class Tsmoothsettings : public TPercentForm {
  Q_OBJECT

 public:
  explicit Tsmoothsettings(QWidget* parent = nullptr);
};

}  // namespace sonvale
