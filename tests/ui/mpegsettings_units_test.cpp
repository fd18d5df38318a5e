// The MP3 settings dialog shows each value with its unit, and what it shows is what the writer stores: the
// bitrates in kbit/s, the sample rate the lists are made for in Hz, the quality with LAME's level.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <cstring>

#include "encoders/mp3format.h"
#include "ui/dialogs/encoders/mpegsettings.h"

namespace sonvale {
namespace {

int32_t At(const TSettingsBlock& record, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, record.data() + offset, 4);
  return value;
}

// The configuration record the dialog's current choices make for a stereo document at `rate`.
TSettingsBlock Record(const Tmpegsettings& dialog, int rate) {
  TMP3Writer writer("unused.mp3");
  dialog.Apply(writer);
  return TMP3Writer::MakeRecord(rate, 2, writer.mode, writer.bitrateIndex, writer.maxBitrateIndex,
                                writer.averageBitrateIndex, writer.quality, writer.crc);
}

TEST(MpegSettingsUnits, EachBitrateEntryShowsTheKbitPerSecondItStores) {
  struct List {
    QComboBox* (Tmpegsettings::*box)() const;
    int mode;
    size_t offset;  // where the record keeps it
    int scale;      // the record's unit per kbit/s
  };
  const List lists[] = {{&Tmpegsettings::BitrateBox, TMP3Writer::kCbr, 24, 1},
                        {&Tmpegsettings::MaxBitrateBox, TMP3Writer::kVbr, 28, 1},
                        {&Tmpegsettings::AverageBitrateBox, TMP3Writer::kAbr, 76, 1000}};
  for (const int rate : {44100, 22050, 8000}) {
    Tmpegsettings dialog;
    dialog.Activate(rate);
    EXPECT_EQ(dialog.SampleRateLabel()->text(), QString("%1 Hz").arg(rate));
    for (const List& list : lists) {
      QComboBox* box = (dialog.*list.box)();
      SCOPED_TRACE(rate);
      SCOPED_TRACE(box->objectName().toStdString());
      dialog.ModeBox()->setCurrentIndex(list.mode);
      ASSERT_EQ(static_cast<size_t>(box->count()), TMP3Writer::BitrateTable(rate).size());
      for (int i = 0; i < box->count(); ++i) {
        box->setCurrentIndex(i);
        const int stored = At(Record(dialog, rate), list.offset) / list.scale;
        EXPECT_EQ(box->currentText(), QString("%1 kbit/s").arg(stored));
        EXPECT_EQ(box->currentData().toInt(), stored);
      }
    }
  }
}

TEST(MpegSettingsUnits, ARateOutsideTheGroupsSaysEveryEntryEncodesAt128) {
  Tmpegsettings dialog;
  dialog.Activate(24000);
  EXPECT_EQ(dialog.SampleRateLabel()->text(), "24000 Hz (every bitrate encodes at 128 kbit/s)");
  for (int i = 0; i < dialog.BitrateBox()->count(); ++i) {
    dialog.BitrateBox()->setCurrentIndex(i);
    EXPECT_EQ(At(Record(dialog, 24000), 24), 128) << dialog.BitrateBox()->currentText().toStdString();
  }
  // Back at a rate of a group, the note goes.
  dialog.Activate(48000);
  EXPECT_EQ(dialog.SampleRateLabel()->text(), "48000 Hz");
}

TEST(MpegSettingsUnits, TheQualityReadOutNamesTheLameLevelTheRecordStores) {
  Tmpegsettings dialog;
  dialog.Activate(44100);
  dialog.ModeBox()->setCurrentIndex(TMP3Writer::kVbr);
  const auto* readOut = dialog.findChild<QLabel*>("vbrqualityValue");
  ASSERT_NE(readOut, nullptr);
  for (int position = 0; position <= 8; ++position) {
    dialog.QualityBar()->setValue(position);
    const int stored = At(Record(dialog, 44100), 72);
    EXPECT_EQ(stored, 8 - position);
    EXPECT_EQ(readOut->text(), QString("%1 (V%2)").arg(position).arg(stored));
  }
  // The scale under the bar says which end is which.
  QStringList texts;
  for (const QLabel* label : dialog.Pages()->widget(TMP3Writer::kVbr)->findChildren<QLabel*>())
    texts << label->text();
  EXPECT_TRUE(texts.contains("Smaller file")) << texts.join(", ").toStdString();
  EXPECT_TRUE(texts.contains("Better sound")) << texts.join(", ").toStdString();
}

}  // namespace
}  // namespace sonvale
