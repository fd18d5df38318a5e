// Tflacsettings ("FLAC Settings"): bits per sample, compression level and the non-subset switch of the FLAC
// writer.
#pragma once

#include "ui/dialogs/encoders/writerdialog.h"

class QCheckBox;

namespace sonvale {

class TFLACWriter;

class Tflacsettings : public TWriterDialog {
  Q_OBJECT

 public:
  explicit Tflacsettings(QWidget* parent = nullptr);

  // Hands the values on the controls to the writer (when the user confirms).
  void Apply(TFLACWriter& writer) const;

  QComboBox* BitsBox() const { return bpsmode_; }
  QSlider* LevelBar() const { return levelBar_; }
  QCheckBox* SubsetBox() const { return subsetBox_; }

 private:
  QComboBox* bpsmode_;
  QSlider* levelBar_;
  QCheckBox* subsetBox_;
};

}  // namespace sonvale
