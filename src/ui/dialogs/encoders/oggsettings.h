// Toggsettings ("OGG Settings"): the output quality of the Ogg Vorbis writer.
#pragma once

#include "ui/dialogs/encoders/writerdialog.h"

namespace sonvale {

class TOGGWriter;

class Toggsettings : public TWriterDialog {
  Q_OBJECT

 public:
  explicit Toggsettings(QWidget* parent = nullptr);

  // Hands the values on the controls to the writer (when the user confirms).
  void Apply(TOGGWriter& writer) const;

  QSlider* QualityBar() const { return qualityBar_; }

 private:
  QSlider* qualityBar_;
};

}  // namespace sonvale
