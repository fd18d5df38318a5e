// TWaveformLane: the lane renderer that draws each channel's waveform, from the columns TWavePoints keeps
// between pictures. User-interface thread only.
#pragma once

#include "ui/waveform/viewframe.h"
#include "ui/waveform/wavepoints.h"

namespace sonvale {

class TWaveformLane : public TLaneRenderer {
 public:
  int64_t Draw(const TViewFrame& frame) override;
  void Invalidate() override { points_.Invalidate(); }

 private:
  TWavePoints points_;
};

}  // namespace sonvale
