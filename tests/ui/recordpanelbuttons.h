// The record panel's buttons as a test reads them, and what it expects of them in one line.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ui/dialogs/shell/recorddialog.h"
#include "ui/waveform/vumeter.h"

namespace sonvale {

struct TButtons {
  bool record;
  bool pause;
  bool stop;
  bool refresh;
  bool meter;  // the meter shows (otherwise the status text does)
};

inline TButtons ButtonsOf(const TRecordDialog& panel) {
  return {panel.RecordButton()->isEnabled(), panel.PauseButton()->isEnabled(),
          panel.StopButton()->isEnabled(), panel.RefreshButton()->isEnabled(), !panel.Meter().isHidden()};
}

inline void ExpectButtons(const TRecordDialog& panel, const TButtons& want) {
  const TButtons have = ButtonsOf(panel);
  EXPECT_EQ(have.record, want.record) << "Record";
  EXPECT_EQ(have.pause, want.pause) << "Pause";
  EXPECT_EQ(have.stop, want.stop) << "Stop";
  EXPECT_EQ(have.refresh, want.refresh) << "Refresh";
  EXPECT_EQ(have.meter, want.meter) << "meter";
}

}  // namespace sonvale
