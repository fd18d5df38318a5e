// Tfadesettings: the "Fade" dialog: the chosen curve drawn above the list of the sixteen curves.
#pragma once

#include "ui/dialogs/effects/effectform.h"
#include "ui/dialogs/effects/fadeviz.h"

class QComboBox;

namespace sonvale {

class TPlotImage;

class Tfadesettings : public TEffectForm {
  Q_OBJECT

 public:
  explicit Tfadesettings(QWidget* parent = nullptr);
  // The direction of the fade being set up (+1 in, −1 out); redraws.
  void SetDirection(int direction);
  // The chosen curve (0..15); Load ignores an index out of that range.
  void Load(int curve);
  int Value() const;
  QComboBox* CurveBox() const { return curveBox_; }
  TPlotImage* Image() const { return image_; }
  const TFadeViz& Viz() const { return viz_; }

 private:
  void Redraw();

  TPlotImage* image_;
  QComboBox* curveBox_;
  TFadeViz viz_;
  int direction_ = 1;
};

}  // namespace sonvale
