// Tmpegsettings ("MPEG Layer3 Settings"): the MP3 writer's encoding mode, bitrate lists, VBR quality and CRC.
//
// The bitrate lists depend on the sample rate: when the dialog opens for a rate other than the one its lists
// were built for, and the rate belongs to one of the MP3 rate groups, the lists are refilled with that
// group's bitrates and the first (highest) entry of each is selected. For a rate outside the groups the lists
// stay as they were (the writer encodes every choice at 128 kbit/s there). A page under the lists follows the
// mode: none for CBR, the quality bar for VBR, the targeted bitrate for ABR; "Maximum Bitrate" shows only for
// VBR and ABR.
//
// Every value shows its unit: the bitrates in kbit/s (each entry keeps its number as its data), the sample
// rate the lists are built for in Hz, the quality with LAME's level and which way is the better sound. The
// writer still takes the lists' indexes and the bar's position.
#pragma once

#include "ui/dialogs/encoders/writerdialog.h"

class QCheckBox;
class QStackedWidget;

namespace sonvale {

class TMP3Writer;

class Tmpegsettings : public TWriterDialog {
  Q_OBJECT

 public:
  explicit Tmpegsettings(QWidget* parent = nullptr);

  // Gets the dialog ready for the writer's sample rate (see above); done each time before it opens.
  void Prepare(const TMP3Writer& writer);
  void Activate(int sampleRate);
  // Hands the values on the controls to the writer (when the user confirms).
  void Apply(TMP3Writer& writer) const;

  QComboBox* ModeBox() const { return vbrmode_; }
  QComboBox* BitrateBox() const { return bitrate_; }
  QComboBox* MaxBitrateBox() const { return maxbitrate_; }
  QLabel* MaxBitrateLabel() const { return maxLabel_; }
  QComboBox* AverageBitrateBox() const { return avgbitrate_; }
  QSlider* QualityBar() const { return vbrquality_; }
  QCheckBox* CrcBox() const { return crc_; }
  QStackedWidget* Pages() const { return pages_; }
  QLabel* SampleRateLabel() const { return rate_; }

 private:
  void ShowMode();
  // The quality bar's read-out with LAME's level, and the scale under the bar; returns the scale.
  QWidget* MakeQualityScale(QSlider& bar, QWidget& field);

  QLabel* rate_;
  QComboBox* vbrmode_;
  QComboBox* bitrate_;
  QLabel* maxLabel_;
  QComboBox* maxbitrate_;
  QStackedWidget* maxLabelStack_;
  QStackedWidget* maxListStack_;
  QStackedWidget* pages_;
  QSlider* vbrquality_;
  QComboBox* avgbitrate_;
  QCheckBox* crc_;
  int builtFor_ = 0;  // the sample rate the lists were last built for
};

}  // namespace sonvale
