// TColorPreview: a miniature of a document view painted with a set of the eight waveform colours (ruler and
// scale strips, the lane gradient, grid lines, a waveform, a selection and the cursor), so that colours can
// be judged before they are applied. User-interface thread only.
#pragma once

#include <QWidget>

#include "ui/settings/viewcolors.h"

namespace sonvale {

class TColorPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TColorPreview(QWidget* parent = nullptr);

  void SetColors(const TViewColors& colors);
  const TViewColors& Colors() const { return colors_; }

  QSize sizeHint() const override { return {220, 150}; }
  QSize minimumSizeHint() const override { return {160, 110}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TViewColors colors_;
};

}  // namespace sonvale
