// TWMAEncoderForm ("WMA Encoder Settings"): one codec and one of its formats for the WMA writer.
//
// The codecs are those the writer found able to encode the document's sample rate and channel count; the
// format list is the chosen codec's formats for them (constant-bitrate ones first). Opening the dialog
// selects the first codec and its first format; choosing another codec lists its formats and selects the
// first. With no codec there is nothing to choose, and Ok is disabled.
#pragma once

#include <vector>

#include "encoders/wmaformat.h"
#include "ui/dialogs/encoders/writerdialog.h"

namespace sonvale {

class TWMAEncoderForm : public TWriterDialog {
  Q_OBJECT

 public:
  explicit TWMAEncoderForm(QWidget* parent = nullptr);

  // Lists the writer's codecs for its document's format; done each time before the dialog opens.
  void Prepare(const TWMAwriter& writer);
  void Load(const std::vector<TWmaCodec>& codecs, int sampleRate, int channels);
  // Hands the chosen codec and format to the writer (when the user confirms).
  void Apply(TWMAwriter& writer) const;

  QComboBox* CodecBox() const { return wmacodec_; }
  QComboBox* FormatBox() const { return wmaformat_; }
  // The entries of the format list, index for index.
  const std::vector<TWmaFormat>& Formats() const { return formats_; }

 private:
  void ListFormats(int codecListIndex);

  QComboBox* wmacodec_;
  QComboBox* wmaformat_;
  std::vector<TWmaCodec> codecs_;
  std::vector<TWmaFormat> formats_;
  int sampleRate_ = 0;
  int channels_ = 0;
};

}  // namespace sonvale
