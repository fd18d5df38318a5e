// Test support for the waveform view: a document of generated audio in a bare view with a scroll bar, the
// events it raised, and grabs written as PNG files into the build folder for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docfixture.h"
#include "ui/waveform/scrollbar64.h"
#include "ui/waveform/waveview.h"

namespace sonvale::testing {

class ViewTest : public DocumentTest {
 protected:
  struct TSelectReport {
    int64_t start, stop, startMs, stopMs;
    bool selected;
  };

  // `frames` frames of `channels` channels, sample value fn(frame, channel), shown in a view of the given
  // size.
  void Open(int64_t frames, uint16_t channels, const std::function<float(int64_t, int)>& fn, int width = 530,
            int height = 220, int32_t rate = 44100) {
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(f * channels + c)] = fn(f, c);
    }
    OpenDocument(MakeDocument(samples, channels, rate), width, height);
  }

  void OpenDocument(std::unique_ptr<Twavefile> document, int width = 530, int height = 220) {
    view_.reset();
    document_ = std::move(document);
    view_ = std::make_unique<TWaveView>();
    view_->resize(width, height);
    view_->SetScrollBar(&bar_);
    QObject::connect(view_.get(), &TWaveView::selectionChanged,
                     [this](bool s, qint64 a, qint64 b, qint64 am, qint64 bm) {
                       selects_.push_back({a, b, am, bm, s});
                     });
    QObject::connect(view_.get(), &TWaveView::cursorMoved,
                     [this](qint64 pos, qint64) { cursors_.push_back(pos); });
    view_->AttachDocument(*document_);
  }

  void TearDown() override {
    view_.reset();
    document_.reset();
    DocumentTest::TearDown();
  }

  QImage Grab() { return view_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Writes the view's picture to <build>/tests/ui/<name>.png and returns the picture.
  QImage SaveGrab(const std::string& name) {
    QImage image = Grab();
    image.save(QString::fromStdString(std::string(SONVALE_UI_TEST_OUTPUT) + "/" + name + ".png"));
    return image;
  }

  std::unique_ptr<Twavefile> document_;
  TScrollBar64 bar_;
  std::unique_ptr<TWaveView> view_;
  std::vector<TSelectReport> selects_;
  std::vector<int64_t> cursors_;
};

inline float Sine(int64_t frame, double period, double amplitude = 0.8) {
  return static_cast<float>(amplitude * std::sin(2.0 * M_PI * static_cast<double>(frame) / period));
}

}  // namespace sonvale::testing
