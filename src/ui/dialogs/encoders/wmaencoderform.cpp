// TWMAEncoderForm: the codec and format lists of the WMA writer and the choice handed to it.
#include "ui/dialogs/encoders/wmaencoderform.h"

#include <QComboBox>
#include <QPushButton>

namespace sonvale {

TWMAEncoderForm::TWMAEncoderForm(QWidget* parent)
    : TWriterDialog(tr("WMA Encoder Settings"), tr("  WMA Settings  "), tr("OK"), parent) {
  wmacodec_ = AddList(tr("Codec:"), "wmacodec", {}, -1);
  wmaformat_ = AddList(tr("Format:"), "wmaformat", {}, -1);
  // The format descriptions are long; the lists are sized for one of them even before anything is listed.
  for (QComboBox* list : {wmacodec_, wmaformat_}) {
    list->setMinimumContentsLength(30);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  connect(wmacodec_, &QComboBox::currentIndexChanged, this, &TWMAEncoderForm::ListFormats);
}

void TWMAEncoderForm::Prepare(const TWMAwriter& writer) {
  // The writer listed the first codec's formats for the document; they carry its rate and channel count.
  const bool any = !writer.formats.empty();
  Load(writer.codecs, any ? writer.formats.front().sampleRate : 0, any ? writer.formats.front().channels : 0);
}

void TWMAEncoderForm::Load(const std::vector<TWmaCodec>& codecs, int sampleRate, int channels) {
  codecs_ = codecs;
  sampleRate_ = sampleRate;
  channels_ = channels;
  {
    const QSignalBlocker quiet(wmacodec_);
    wmacodec_->clear();
    for (const TWmaCodec& codec : codecs_) wmacodec_->addItem(QString::fromStdString(codec.name));
  }
  wmacodec_->setCurrentIndex(codecs_.empty() ? -1 : 0);
  ListFormats(wmacodec_->currentIndex());
}

void TWMAEncoderForm::ListFormats(int codecListIndex) {
  formats_ =
      codecListIndex >= 0 && codecListIndex < static_cast<int>(codecs_.size())
          ? TWMAwriter::Formats(codecs_[static_cast<size_t>(codecListIndex)].index, sampleRate_, channels_)
          : std::vector<TWmaFormat>{};
  wmaformat_->clear();
  for (const TWmaFormat& format : formats_) wmaformat_->addItem(QString::fromStdString(format.description));
  wmaformat_->setCurrentIndex(formats_.empty() ? -1 : 0);
  // Without a codec (or a format of it) there is nothing to save with.
  OkButton()->setEnabled(!formats_.empty());
}

void TWMAEncoderForm::Apply(TWMAwriter& writer) const {
  writer.SelectCodec(wmacodec_->currentIndex());
  writer.selectedFormat = wmaformat_->currentIndex();
}

}  // namespace sonvale
