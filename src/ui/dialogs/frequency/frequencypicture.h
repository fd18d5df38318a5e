// TSpectrumPicture: the widget that shows a spectrum (the window's picture) and reports the frequency and
// level under the mouse.
#pragma once

#include <QWidget>

namespace sonvale {

class TSpectrum;

class TSpectrumPicture : public QWidget {
  Q_OBJECT

 public:
  // `spectrum` must outlive the picture; it is read only while painting and on mouse moves, on the
  // user-interface thread.
  explicit TSpectrumPicture(const TSpectrum& spectrum, QWidget* parent = nullptr);

 signals:
  // The read-out text for the point under the mouse; not sent where there is nothing to read.
  void Readout(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const TSpectrum& spectrum_;
};

}  // namespace sonvale
