// Topussettings ("OPUS Settings"): the encoding mode and the bitrate of the Opus writer.
#pragma once

#include "ui/dialogs/encoders/writerdialog.h"

namespace sonvale {

class TOPUSWriter;

class Topussettings : public TWriterDialog {
  Q_OBJECT

 public:
  explicit Topussettings(QWidget* parent = nullptr);

  // Hands the values on the controls to the writer (when the user confirms).
  void Apply(TOPUSWriter& writer) const;

  QComboBox* ModeBox() const { return vbrmode_; }
  QComboBox* BitrateBox() const { return bitrate_; }

 private:
  QComboBox* vbrmode_;
  QComboBox* bitrate_;
};

}  // namespace sonvale
