// The settings dialogs of the compressed formats: the MP3 lists of each sample-rate group, its mode pages,
// the WMA codec and format lists, the options each dialog hands to its writer (read back from the settings
// block the writer makes), the values kept from one use to the next, and real saves through the editor's
// host whose files are read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "ui/dialogs/encoders/aacencoderform.h"
#include "audiofiles.h"
#include "encoders/encmanager.h"
#include "ui/dialogs/encoders/flacsettings.h"
#include "encoders/mp3format.h"
#include "ui/dialogs/encoders/mpegsettings.h"
#include "ui/dialogs/encoders/oggsettings.h"
#include "ui/dialogs/encoders/opussettings.h"
#include "ui/host/qthost.h"
#include "storefixture.h"
#include "engine/wavfile.h"
#include "ui/dialogs/encoders/wmaencoderform.h"
#include "encoders/wmaformat.h"
#include "ui/dialogs/encoders/writerdialog.h"
#include "ui/dialogs/encoders/writerdialogs.h"

namespace sonvale {
namespace {

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

void Choose(QComboBox* list, const QString& text) {
  const int index = list->findText(text);
  ASSERT_GE(index, 0) << text.toStdString() << " is not among " << Items(list).join(", ").toStdString();
  list->setCurrentIndex(index);
}

// The MP3 dialog's bitrate entries, as shown: each with its unit.
QStringList Kbit(const std::vector<int>& rates) {
  QStringList texts;
  for (const int rate : rates) texts << QString("%1 kbit/s").arg(rate);
  return texts;
}

const QStringList kHighRates = Kbit({320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32});
const QStringList kMiddleRates = Kbit({160, 144, 128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8});
const QStringList kLowRates = Kbit({128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8});
const QStringList kInitialRates = Kbit({320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32, 16});

TEST(MpegSettings, BitrateListsFollowTheSampleRateGroupOfEachOpening) {
  struct Case {
    std::vector<int> rates;  // the sample rates the dialog opens for, in order
    QStringList offered;     // then offered in all three lists
    QString bitrate, maxBitrate, average;
  };
  const Case cases[] = {
      {{44100}, kHighRates, "320 kbit/s", "320 kbit/s", "320 kbit/s"},
      {{32000}, kHighRates, "320 kbit/s", "320 kbit/s", "320 kbit/s"},
      {{22050}, kMiddleRates, "160 kbit/s", "160 kbit/s", "160 kbit/s"},
      {{16000}, kMiddleRates, "160 kbit/s", "160 kbit/s", "160 kbit/s"},
      {{8000}, kLowRates, "128 kbit/s", "128 kbit/s", "128 kbit/s"},
      {{11025}, kLowRates, "128 kbit/s", "128 kbit/s", "128 kbit/s"},
      // A rate outside the groups keeps what the lists held: first the lists the dialog was made with...
      {{24000}, kInitialRates, "128 kbit/s", "320 kbit/s", "128 kbit/s"},
      // ...and after another rate, that rate's.
      {{22050, 24000}, kMiddleRates, "160 kbit/s", "160 kbit/s", "160 kbit/s"},
      {{24000, 8000}, kLowRates, "128 kbit/s", "128 kbit/s", "128 kbit/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rates.back());
    Tmpegsettings dialog;
    for (int rate : c.rates) dialog.Activate(rate);
    for (QComboBox* list : {dialog.BitrateBox(), dialog.MaxBitrateBox(), dialog.AverageBitrateBox()})
      EXPECT_EQ(Items(list), c.offered) << list->objectName().toStdString();
    EXPECT_EQ(dialog.BitrateBox()->currentText(), c.bitrate);
    EXPECT_EQ(dialog.MaxBitrateBox()->currentText(), c.maxBitrate);
    EXPECT_EQ(dialog.AverageBitrateBox()->currentText(), c.average);
  }
}

TEST(MpegSettings, ChoicesSurviveReopeningAtTheSameRateButNotAtAnotherOfTheGroup) {
  Tmpegsettings dialog;
  dialog.Activate(44100);
  Choose(dialog.BitrateBox(), "192 kbit/s");
  Choose(dialog.MaxBitrateBox(), "256 kbit/s");
  Choose(dialog.AverageBitrateBox(), "128 kbit/s");
  dialog.Activate(44100);
  EXPECT_EQ(dialog.BitrateBox()->currentText(), "192 kbit/s");
  EXPECT_EQ(dialog.MaxBitrateBox()->currentText(), "256 kbit/s");
  EXPECT_EQ(dialog.AverageBitrateBox()->currentText(), "128 kbit/s");
  // Same table, but the lists are built for the rate: a new rate starts again from the top.
  dialog.Activate(48000);
  EXPECT_EQ(dialog.BitrateBox()->currentText(), "320 kbit/s");
  EXPECT_EQ(dialog.MaxBitrateBox()->currentText(), "320 kbit/s");
  EXPECT_EQ(dialog.AverageBitrateBox()->currentText(), "320 kbit/s");
}

TEST(MpegSettings, EachModeShowsItsPageAndMaximumBitrateOnlyForVariableModes) {
  Tmpegsettings dialog;
  dialog.Activate(44100);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QSize size = dialog.size();
  struct Case {
    int mode;
    QWidget* onPage;  // the control the mode's page holds; nullptr for the empty page
    bool maximumShown;
  };
  const Case cases[] = {
      {TMP3Writer::kVbr, dialog.QualityBar(), true},
      {TMP3Writer::kAbr, dialog.AverageBitrateBox(), true},
      {TMP3Writer::kCbr, nullptr, false},
      {TMP3Writer::kAbr, dialog.AverageBitrateBox(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    dialog.ModeBox()->setCurrentIndex(c.mode);
    QWidget* page = dialog.Pages()->currentWidget();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    if (c.onPage == nullptr) {
      EXPECT_TRUE(page->findChildren<QWidget*>().isEmpty());
      EXPECT_FALSE(dialog.QualityBar()->isVisible());
      EXPECT_FALSE(dialog.AverageBitrateBox()->isVisible());
    } else {
      EXPECT_TRUE(page->isAncestorOf(c.onPage));
      EXPECT_TRUE(c.onPage->isVisible());
    }
    EXPECT_EQ(dialog.MaxBitrateBox()->isVisible(), c.maximumShown);
    EXPECT_EQ(dialog.MaxBitrateLabel()->isVisible(), c.maximumShown);
    EXPECT_EQ(dialog.MaxBitrateLabel()->text(), "Maximum Bitrate:");
    // Switching modes leaves the dialog as it is: nothing under the lists jumps.
    EXPECT_EQ(dialog.size(), size);
  }
  dialog.hide();
}

TEST(WmaEncoderForm, OffersTheCodecsOfTheFormatAndDisablesOkWithoutOne) {
  TWMAEncoderForm dialog;
  const std::vector<TWmaCodec> codecs = TWMAwriter::Codecs(44100, 2);
  ASSERT_GE(codecs.size(), 2u);
  dialog.Load(codecs, 44100, 2);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  ASSERT_EQ(dialog.CodecBox()->count(), static_cast<int>(codecs.size()));
  EXPECT_EQ(dialog.CodecBox()->currentIndex(), 0);
  for (int k : {1, 0}) {
    SCOPED_TRACE(k);
    if (k == 1) dialog.CodecBox()->setCurrentIndex(1);
    const std::vector<TWmaFormat> expected = TWMAwriter::Formats(codecs[k].index, 44100, 2);
    ASSERT_FALSE(expected.empty());
    QStringList descriptions;
    for (const TWmaFormat& f : expected) descriptions << QString::fromStdString(f.description);
    EXPECT_EQ(Items(dialog.FormatBox()), descriptions);
    EXPECT_EQ(dialog.FormatBox()->currentIndex(), 0);
    if (k == 1) dialog.Load(codecs, 44100, 2);  // opening again starts from the first codec
  }

  // A format no codec can encode: nothing to choose, and Ok cannot be pressed.
  const std::vector<TWmaCodec> none = TWMAwriter::Codecs(96000, 2);
  ASSERT_TRUE(none.empty());
  dialog.Load(none, 96000, 2);
  EXPECT_EQ(dialog.CodecBox()->count(), 0);
  EXPECT_EQ(dialog.FormatBox()->count(), 0);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // And a later format that has codecs enables it again.
  dialog.Load(TWMAwriter::Codecs(22050, 1), 22050, 1);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

// The little-endian field at `offset`; a field at the end of the block may be shorter (FLAC's one-byte flag).
int32_t Field(const TSettingsBlock& block, size_t offset) {
  int32_t value = 0;
  if (offset < block.size())
    std::memcpy(&value, block.data() + offset, std::min<size_t>(4, block.size() - offset));
  return value;
}

// Asks through the editor's writer dialogs, answering each with `answer` (run inside the modal loop), which
// sets the controls and returns the button to press.
class TAnsweringCallbacks : public TWriterCallbacks {
 public:
  TAnsweringCallbacks(TWriterDialogs& dialogs, std::function<QPushButton*(TWriterDialogs&)> answer)
      : dialogs_(dialogs), answer_(std::move(answer)) {}
  bool AskOptions(TAudioWriter& writer) override {
    ++asked;
    QTimer::singleShot(0, [this] {
      QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      caption = dialog->windowTitle();
      answer_(dialogs_)->click();
    });
    return dialogs_.Ask(writer);
  }
  void ShowOpenError(const std::string& message) override { errors.push_back(message); }

  int asked = 0;
  QString caption;
  std::vector<std::string> errors;

 private:
  TWriterDialogs& dialogs_;
  std::function<QPushButton*(TWriterDialogs&)> answer_;
};

// Confirms whatever the dialog shows.
QPushButton* PlainOk(TWriterDialogs&) {
  return qobject_cast<TWriterDialog*>(QApplication::activeModalWidget())->OkButton();
}

class WriterDialogsTest : public testing::TempFolderTest {
 protected:
  // Opens a writer for `file` at the format, answering its dialog; the settings block it made.
  TSettingsBlock OpenWith(const std::string& file, int rate, int channels,
                          std::function<QPushButton*(TWriterDialogs&)> answer, QString* caption = nullptr) {
    std::unique_ptr<TAudioWriter> writer = encoders_.CreateWriter(folder_ + "/" + file);
    EXPECT_NE(writer, nullptr) << file;
    if (writer == nullptr) return {};
    TWaveFormatEx format;
    format.nChannels = static_cast<uint16_t>(channels);
    format.nSamplesPerSec = static_cast<uint32_t>(rate);
    TSettingsBlock settings;
    TAnsweringCallbacks callbacks(dialogs_, std::move(answer));
    const bool opened = writer->Open(format, settings, callbacks);
    EXPECT_EQ(callbacks.asked, 1);
    EXPECT_TRUE(callbacks.errors.empty()) << callbacks.errors.front();
    if (caption != nullptr) *caption = callbacks.caption;
    return opened ? settings : TSettingsBlock{};
  }

  void SetUp() override {
    TempFolderTest::SetUp();
    encoders_.RegisterWriters();
  }

  TEncManager encoders_;
  TWriterDialogs dialogs_{nullptr};
};

TEST_F(WriterDialogsTest, EachDialogHandsItsChoicesToTheWriterAndOpensWithThemNextTime) {
  using Answer = std::function<QPushButton*(TWriterDialogs&)>;
  struct Case {
    const char* file;
    int rate, channels;
    QString caption;
    Answer answer;
    std::vector<std::pair<size_t, int32_t>> fields;  // (byte offset, value) in the settings block
    // The fields of the block a second opening with a plain OK makes; empty: the same block as the first.
    std::vector<std::pair<size_t, int32_t>> again = {};
    std::function<void(const TSettingsBlock&, TWriterDialogs&)> extra = nullptr;
  };
  const Case cases[] = {
      // Defaults as the dialogs are made: FLAC 16 bit at level 0 within the subset.
      {"plain.flac",
       44100,
       2,
       "FLAC Settings",
       [](TWriterDialogs& d) { return d.Flac().OkButton(); },
       {{0, 44100}, {4, 2}, {8, 1}, {12, 0}, {16, 0}}},
      {"chosen.flac",
       96000,
       1,
       "FLAC Settings",
       [](TWriterDialogs& d) {
         Choose(d.Flac().BitsBox(), "24 bit");
         d.Flac().LevelBar()->setValue(8);
         d.Flac().SubsetBox()->setChecked(true);
         return d.Flac().OkButton();
       },
       {{0, 96000}, {4, 1}, {8, 0}, {12, 8}, {16, 1}}},
      {"plain.ogg", 48000, 2, "OGG Settings", [](TWriterDialogs& d) { return d.Ogg().OkButton(); }, {{8, 5}}},
      {"best.ogg",
       48000,
       2,
       "OGG Settings",
       [](TWriterDialogs& d) {
         d.Ogg().QualityBar()->setValue(10);
         return d.Ogg().OkButton();
       },
       {{0, 48000}, {4, 2}, {8, 10}}},
      // Opus: CBR at 128 (index 6 of 510 ... 8) first; then VBR at 510.
      {"plain.opus",
       48000,
       2,
       "OPUS Settings",
       [](TWriterDialogs& d) { return d.Opus().OkButton(); },
       {{8, 0}, {12, 6}}},
      {"top.opus",
       48000,
       2,
       "OPUS Settings",
       [](TWriterDialogs& d) {
         d.Opus().ModeBox()->setCurrentIndex(1);
         Choose(d.Opus().BitrateBox(), "510");
         return d.Opus().OkButton();
       },
       {{8, 1}, {12, 0}}},
      {"plain.m4a",
       44100,
       2,
       "AAC Encoder Settings",
       [](TWriterDialogs& d) { return d.Aac().OkButton(); },
       {{8, 4}}},
      {"low.m4a",
       44100,
       2,
       "AAC Encoder Settings",
       [](TWriterDialogs& d) {
         Choose(d.Aac().BitrateBox(), "44");
         return d.Aac().OkButton();
       },
       {{0, 44100}, {4, 2}, {8, 11}}},
      // MP3 configuration record: rate 12, mode 20, bitrate 24, maximum 28, preset 32, CRC 52, VBR header 64,
      // VBR on 68, VBR quality 72, ABR bit/s 76, VBR method 80.
      {"first.mp3",
       44100,
       2,
       "MPEG Layer3 Settings",
       [](TWriterDialogs& d) { return d.Mpeg().OkButton(); },
       {{12, 44100}, {20, 0}, {24, 320}, {32, 12}, {52, 0}, {64, 0}, {68, 0}, {76, 0}, {80, -1}}},
      {"average.mp3",
       44100,
       2,
       "MPEG Layer3 Settings",
       [](TWriterDialogs& d) {
         d.Mpeg().ModeBox()->setCurrentIndex(TMP3Writer::kAbr);
         Choose(d.Mpeg().AverageBitrateBox(), "192 kbit/s");
         return d.Mpeg().OkButton();
       },
       {{76, 192000}, {32, 11}, {80, 4}, {68, -1}, {64, 0}}},
      {"variable.mp3",
       44100,
       2,
       "MPEG Layer3 Settings",
       [](TWriterDialogs& d) {
         d.Mpeg().ModeBox()->setCurrentIndex(TMP3Writer::kVbr);
         d.Mpeg().QualityBar()->setValue(8);
         Choose(d.Mpeg().MaxBitrateBox(), "256 kbit/s");
         return d.Mpeg().OkButton();
       },
       {{72, 0}, {28, 256}, {32, -1}, {64, -1}, {68, -1}, {76, 0}, {80, 0}}},
      {"mono.mp3",
       22050,
       1,
       "MPEG Layer3 Settings",
       [](TWriterDialogs& d) {
         d.Mpeg().ModeBox()->setCurrentIndex(TMP3Writer::kCbr);
         Choose(d.Mpeg().BitrateBox(), "64 kbit/s");
         d.Mpeg().CrcBox()->setChecked(true);
         return d.Mpeg().OkButton();
       },
       {{12, 22050}, {20, 3}, {24, 64}, {36, 0}, {52, -1}, {68, 0}}},
      // WMA: entry = bitrate, rate, channels, format index, codec index, VBR flag, bits.
      {"second.wma",
       44100,
       2,
       "WMA Encoder Settings",
       [](TWriterDialogs& d) {
         d.Wma().CodecBox()->setCurrentIndex(1);
         d.Wma().FormatBox()->setCurrentIndex(d.Wma().FormatBox()->count() - 1);
         return d.Wma().OkButton();
       },
       {{4, 44100}, {8, 2}, {16, 1}, {20, 0}, {24, 16}},
       // Each opening lists the codecs afresh and selects the first codec and its first format.
       {{16, 0}, {12, 0}},
       [](const TSettingsBlock& block, TWriterDialogs& d) {
         const TWmaFormat& last = d.Wma().Formats().back();
         EXPECT_EQ(Field(block, 0), last.bitrate);
         EXPECT_EQ(Field(block, 12), last.formatIndex);
         EXPECT_GT(last.formatIndex, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QString caption;
    const TSettingsBlock block = OpenWith(c.file, c.rate, c.channels, c.answer, &caption);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(caption, c.caption);
    for (const auto& [offset, value] : c.fields)
      EXPECT_EQ(Field(block, offset), value) << "offset " << offset;
    if (c.extra) c.extra(block, dialogs_);
    // A new writer (as for the next Save As) and a plain OK: the dialog still holds the choices.
    const TSettingsBlock again = OpenWith(std::string("again-") + c.file, c.rate, c.channels, PlainOk);
    if (c.again.empty()) {
      EXPECT_EQ(again, block);
    } else {
      for (const auto& [offset, value] : c.again)
        EXPECT_EQ(Field(again, offset), value) << "offset " << offset;
    }
  }
}

}  // namespace
}  // namespace sonvale

namespace sonvale {
namespace {

// Saves of a real document through the editor's host, the dialog answered as a person would.
class WriterDialogsSaveTest : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    encoders_.RegisterWriters();
    host_.showMessageBox = [this](TMessageKind, const std::string&, const std::string& text) {
      messages_.push_back(text);
    };
    source_ = folder_ + "/source.wav";
    ASSERT_TRUE(testing::Ffmpeg(source_, "sine=f=440:d=1:sample_rate=48000", "-ac 2 -c:a pcm_s16le"));
    document_.LoadFile(source_);
    ASSERT_TRUE(document_.Ready);
  }

  // Saves as `name`, answering the dialog with `answer` (inside its modal loop); what ffprobe reports of
  // the file's audio stream, one "key=value" per line.
  std::string SaveAndProbe(const std::string& name,
                           const std::function<QPushButton*(TWriterDialogs&)>& answer, QString& caption) {
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      caption = dialog->windowTitle();
      answer(host_.WriterDialogs())->click();
    });
    EXPECT_TRUE(document_.SaveAs(folder_ + "/" + name));
    return testing::CommandOutput(
        "ffprobe -v error -select_streams a:0 -show_entries "
        "stream=codec_name,sample_rate,channels,bit_rate,bits_per_raw_sample -of default=nw=1 '" +
        folder_ + "/" + name + "'");
  }

  TQtHost host_;
  TEncManager encoders_;
  Twavefile document_{host_, encoders_};
  std::vector<std::string> messages_;
  std::string source_;
};

TEST_F(WriterDialogsSaveTest, SaveAsWritesTheFormatWithTheOptionsChosenInItsDialog) {
  struct Case {
    const char* name;
    QString caption;
    std::function<QPushButton*(TWriterDialogs&)> answer;
    std::vector<std::string> stream;  // lines ffprobe prints for the audio stream
    // The bitrate (bit/s) the stream's header states, or where it states none (0 to 0), the file's own.
    int64_t minBitrate, maxBitrate;
  };
  const Case cases[] = {
      {"song.mp3",
       "MPEG Layer3 Settings",
       [](TWriterDialogs& d) {
         Choose(d.Mpeg().BitrateBox(), "192 kbit/s");
         return d.Mpeg().OkButton();
       },
       {"codec_name=mp3"},
       192000,
       192000},
      {"song.flac",
       "FLAC Settings",
       [](TWriterDialogs& d) {
         Choose(d.Flac().BitsBox(), "24 bit");
         d.Flac().LevelBar()->setValue(5);
         return d.Flac().OkButton();
       },
       {"codec_name=flac", "bits_per_raw_sample=24"},
       0,
       0},
      // The nominal bitrate of quality 10 at this format, about 500 kbit/s (the default 5 states 160).
      {"song.ogg",
       "OGG Settings",
       [](TWriterDialogs& d) {
         d.Ogg().QualityBar()->setValue(10);
         return d.Ogg().OkButton();
       },
       {"codec_name=vorbis"},
       400000,
       600000},
      {"song.opus",
       "OPUS Settings",
       [](TWriterDialogs& d) {
         d.Opus().ModeBox()->setCurrentIndex(1);
         Choose(d.Opus().BitrateBox(), "48");
         return d.Opus().OkButton();
       },
       {"codec_name=opus"},
       30000,
       80000},
      {"song.wma",
       "WMA Encoder Settings",
       [](TWriterDialogs& d) {
         d.Wma().CodecBox()->setCurrentIndex(1);
         Choose(d.Wma().FormatBox(), "128 kbps, 48000 Hz, stereo CBR");
         return d.Wma().OkButton();
       },
       {"codec_name=wmav1"},
       128000,
       128000},
      {"song.m4a",
       "AAC Encoder Settings",
       [](TWriterDialogs& d) {
         Choose(d.Aac().BitrateBox(), "64");
         return d.Aac().OkButton();
       },
       {"codec_name=aac"},
       45000,
       85000},
  };
  const std::vector<float> original = testing::FfmpegFloats(source_);
  ASSERT_EQ(original.size(), 96000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString caption;
    const std::string probe = SaveAndProbe(c.name, c.answer, caption);
    EXPECT_EQ(caption, c.caption);
    for (const std::string& line : c.stream) EXPECT_NE(probe.find(line + "\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=48000\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2\n"), std::string::npos) << probe;
    const std::string path = folder_ + "/" + c.name;
    const size_t stated = probe.find("bit_rate=");
    int64_t bitrate = stated == std::string::npos ? 0 : std::atoll(probe.c_str() + stated + 9);
    if (bitrate == 0 && c.maxBitrate > 0) {
      bitrate = std::atoll(
          testing::CommandOutput("ffprobe -v error -show_entries format=bit_rate -of csv=p=0 '" + path + "'")
              .c_str());
    }
    if (c.maxBitrate > 0) {
      EXPECT_GE(bitrate, c.minBitrate) << probe;
      EXPECT_LE(bitrate, c.maxBitrate) << probe;
    }
    // The whole second is there (lossy codecs add a little padding at the ends).
    const std::vector<float> decoded = testing::FfmpegFloats(path);
    EXPECT_NEAR(static_cast<double>(decoded.size()), 96000.0, 96000.0 * 0.05);
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();

  // The lossless save holds the samples themselves.
  EXPECT_EQ(testing::FfmpegFloats(folder_ + "/song.flac"), original);
}

// A cancelled dialog saves nothing, and the document keeps its name.
TEST_F(WriterDialogsSaveTest, CancellingTheDialogWritesNoFile) {
  for (const char* name : {"none.mp3", "none.flac", "none.ogg", "none.opus", "none.wma", "none.m4a"}) {
    SCOPED_TRACE(name);
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<TWriterDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->CancelButton()->click();
    });
    EXPECT_FALSE(document_.SaveAs(folder_ + "/" + name));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/" + name));
    EXPECT_EQ(document_.FileName, source_);
  }
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace sonvale

namespace sonvale {
namespace {

// Pictures of the dialogs as a person meets them, written for a person to look at; and no text of them cut
// short.
TEST(WriterDialogs, PicturesForAPerson) {
  TWriterDialogs dialogs(nullptr);
  dialogs.Mpeg().Activate(44100);
  dialogs.Wma().Load(TWMAwriter::Codecs(44100, 2), 44100, 2);
  struct Picture {
    TWriterDialog* dialog;
    const char* name;
    std::function<void()> set = nullptr;
  };
  const Picture pictures[] = {
      {&dialogs.Mpeg(), "mp3_cbr", [&] { dialogs.Mpeg().ModeBox()->setCurrentIndex(TMP3Writer::kCbr); }},
      {&dialogs.Mpeg(), "mp3_vbr", [&] { dialogs.Mpeg().ModeBox()->setCurrentIndex(TMP3Writer::kVbr); }},
      {&dialogs.Mpeg(), "mp3_abr", [&] { dialogs.Mpeg().ModeBox()->setCurrentIndex(TMP3Writer::kAbr); }},
      {&dialogs.Flac(), "flac"},
      {&dialogs.Ogg(), "ogg"},
      {&dialogs.Opus(), "opus"},
      {&dialogs.Wma(), "wma"},
      {&dialogs.Aac(), "aac"},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    if (p.set) p.set();
    p.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.dialog));
    for (QWidget* w : p.dialog->findChildren<QWidget*>()) {
      if (!w->isVisible() || (qobject_cast<QLabel*>(w) == nullptr && qobject_cast<QComboBox*>(w) == nullptr &&
                              qobject_cast<QAbstractButton*>(w) == nullptr))
        continue;
      EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    }
    const QImage picture = p.dialog->grab().toImage();
    EXPECT_GT(picture.width(), 200);
    picture.save(QString(SONVALE_UI_TEST_OUTPUT) + "/writer_" + p.name + ".png");
    p.dialog->hide();
  }
}

}  // namespace
}  // namespace sonvale
