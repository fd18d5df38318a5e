// TGBackend: the waveform view's off-screen drawing surface, three QImage layers of the view's size.
//
// W holds the background, grid, scale, ruler and waveform; S is W with the selection blended in; F is what
// the window shows, W or S with the cursor line on top. Moving the cursor restores an 8-pixel band of F from
// S and draws the new line, and changing the selection rebuilds S and F from W, so neither redraws the
// waveform. Coordinates are logical pixels; the layers hold device pixels (logical size x device pixel ratio)
// so that lines and text are sharp on high-density screens. User-interface thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "engine/channelmask.h"

namespace sonvale {

class TGBackend {
 public:
  TGBackend(int width, int height, int rulerHeight, int scaleWidth, qreal devicePixelRatio = 1.0);
  ~TGBackend();
  TGBackend(const TGBackend&) = delete;
  TGBackend& operator=(const TGBackend&) = delete;

  // Resizes the three layers (their content is undefined until redrawn); nothing when nothing changes.
  void SetSize(int width, int height, qreal devicePixelRatio);
  // Stores the size only: a cursor update works on layers already of this size.
  void SetExtent(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // ---- layer W ----
  void DrawBackground(int channels, TChannelMask mask, QColor back1, QColor back2, QColor scale, QColor text);
  void DrawEmptyGrid(QColor dot, QColor nextPen);
  void SetFont(QColor colour, const QFont& font, QColor background);
  void SetPen(QColor colour);
  void Line(int x1, int y1, int x2, int y2);
  void Text(int x, int y, const QString& text);
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;
  // One polyline per channel clipped to its lane; grey for channels outside the mask; with a pointSize above
  // 0 every point is also a filled square of that side in the line's colour, centred on it.
  void DrawPolylines(int channels, TChannelMask mask, QColor unselected, QColor selected, int pointSize,
                     const std::vector<QPoint>* rows);

  // ---- layers S and F ----
  void ResetSelectionLayer();
  // Blends `colour` over rect on S at a constant alpha of 110/255.
  void FillSelection(const QRect& rect, QColor colour);
  void Compose(bool useSelection);
  void DrawCursor(int x, QColor colour);
  // Copies the band [x - 4, x + 4) x [0, height) from S onto F.
  void RestoreColumn(int x);

  const QImage& Front() const { return front_; }
  const QImage& Wave() const { return wave_; }

 private:
  QPainter& WavePainter();
  void EndWave();

  int width_;
  int height_;
  int rulerHeight_;
  int scaleWidth_;
  qreal ratio_;
  QImage wave_;
  QImage selection_;
  QImage front_;
  std::unique_ptr<QPainter> wavePainter_;
  QColor pen_;
  QColor textColour_;
  QColor textBackground_;
  QFont font_;
};

}  // namespace sonvale
