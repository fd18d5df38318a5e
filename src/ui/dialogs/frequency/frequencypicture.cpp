// TSpectrumPicture: paints the spectrum at the widget's size and turns mouse moves into read-outs.
#include "ui/dialogs/frequency/frequencypicture.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/dialogs/frequency/frequencydrawing.h"

namespace sonvale {

TSpectrumPicture::TSpectrumPicture(const TSpectrum& spectrum, QWidget* parent)
    : QWidget(parent), spectrum_(spectrum) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(kSpectrumGridSpacing * 2, kSpectrumAxisHeight * 2);
}

void TSpectrumPicture::paintEvent(QPaintEvent* /*event*/) {
  // The whole picture follows the widget's size, so a resize draws the spectrum anew at the new size.
  QPainter painter(this);
  DrawSpectrum(painter, rect(), spectrum_);
}

void TSpectrumPicture::mouseMoveEvent(QMouseEvent* event) {
  if (auto text = SpectrumReadout(spectrum_, event->position().toPoint(), size())) emit Readout(*text);
  QWidget::mouseMoveEvent(event);
}

}  // namespace sonvale
