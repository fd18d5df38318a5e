// TAACEncoderForm ("AAC Encoder Settings"): the bitrate of the AAC writer.
#pragma once

#include "ui/dialogs/encoders/writerdialog.h"

namespace sonvale {

class TAACwriter;

class TAACEncoderForm : public TWriterDialog {
  Q_OBJECT

 public:
  explicit TAACEncoderForm(QWidget* parent = nullptr);

  // Hands the values on the controls to the writer (when the user confirms).
  void Apply(TAACwriter& writer) const;

  QComboBox* BitrateBox() const { return bitrate_; }

 private:
  QComboBox* bitrate_;
};

}  // namespace sonvale
