// TFormatDialog ("Choose audio format"): the sample rate and channel count to convert a document to. It keeps
// its last choice and is not preset from the document.
#pragma once

#include "ui/dialogs/edit/editdialog.h"

class QComboBox;

namespace sonvale {

class TFormatDialog : public TEditDialog {
  Q_OBJECT

 public:
  explicit TFormatDialog(TShowMessage showMessage, QWidget* parent = nullptr);

  TFormatChoice Value() const;

  QComboBox* RateBox() const { return rateBox_; }
  QComboBox* ChannelsBox() const { return channelsBox_; }

 protected:
  std::string Problem() const override { return {}; }

 private:
  QComboBox* rateBox_;
  QComboBox* channelsBox_;
};

}  // namespace sonvale
