// The edit commands on real documents: what they build, the selection they leave, and their checks.
#include <gtest/gtest.h>

#include "docfixture.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::ReadAll;

// Each test starts with an empty clipboard, because TearDown clears the static clipboard store.
class EditTest : public DocumentTest {
 protected:
  void TearDown() override {
    Twavefile::ClipboardStore.reset();
    DocumentTest::TearDown();
  }

  // Stereo frames whose samples tell where they came from: channel 0 = f / 100000, channel 1 = -f / 100000.
  std::unique_ptr<Twavefile> Numbered(int64_t frames, uint16_t channels = 2, int32_t rate = 44100) {
    // Every channel after channel 0 gets the negative value, and a mono document holds only the
    // positive channel-0 values.
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) samples[f * channels + c] = (c == 0 ? 1.0f : -1.0f) * f / 100000.0f;
    }
    return MakeDocument(samples, channels, rate);
  }
  static float At(Twavefile& d, int64_t frame, int ch) {
    // Reads one whole frame of all channels into room for two floats, so it is meant only for
    // documents of one or two channels.
    float frameData[2] = {0, 0};
    d.Store()->ReadAt(kAllChannels, frameData, 1, frame);
    return frameData[ch];
  }
  static std::tuple<bool, int64_t, int64_t> Selection(Twavefile& d) {
    // Returns (has selection, start, end) so a whole selection can be compared in one assertion.
    return {d.View().HasSelection(), d.View().SelStart(), d.View().SelEnd()};
  }
};

TEST_F(EditTest, EachEditBuildsItsVersionAndLeavesItsSelection) {
  struct Case {
    const char* name;
    std::function<void(Twavefile&)> edit;
    int64_t length;
    std::tuple<bool, int64_t, int64_t> selection;
    std::function<void(Twavefile&)> check;
  };
  const Case cases[] = {
      {"delete [100, 200)",
       [](Twavefile& d) {
         // The selection's end is inclusive, so frames 100 to 199 go: 1000 becomes 900, and old
         // frame 200 becomes frame 100. The selection left behind is empty, with start at the cut
         // and end one before it.
         d.DeleteSelection(TSelection{true, 100, 199});
       },
       900,
       {false, 100, 99},
       [](Twavefile& d) { EXPECT_EQ(At(d, 100, 0), 200 / 100000.0f); }},
      {"delete everything",
       [](Twavefile& d) {
         // Deleting every frame leaves length 0 and the empty selection (0, -1).
         d.DeleteSelection(TSelection{true, 0, 999});
       },
       0,
       {false, 0, -1},
       nullptr},
      {"trim to [100, 200)",
       [](Twavefile& d) {
         // The trimmed document keeps frames 100 to 199 as 0 to 99, so frame 0 of channel 1 holds
         // -100 / 100000.
         d.Trim(TSelection{true, 100, 199});
       },
       100,
       {true, 0, 99},  // the range's end, kept on the last frame
       [](Twavefile& d) { EXPECT_EQ(At(d, 0, 1), -100 / 100000.0f); }},
      {"trim channel 1 only",
       [](Twavefile& d) {
         // Trimming one channel keeps the length and zeroes that channel outside the range. The
         // selection ends at 200, one past the range's last frame.
         d.FChannelMask = 0x0002;
         d.Trim(TSelection{true, 100, 199});
       },
       1000,
       {true, 100, 200},
       [](Twavefile& d) {
         EXPECT_EQ(At(d, 50, 0), 50 / 100000.0f);
         EXPECT_EQ(At(d, 50, 1), 0.0f);
         EXPECT_EQ(At(d, 150, 1), -150 / 100000.0f);
         EXPECT_EQ(At(d, 250, 1), 0.0f);
       }},
      {"mute channel 0 of a selection",
       [](Twavefile& d) {
         d.FChannelMask = 0x0001;
         d.Mute(TSelection{true, 100, 199});
       },
       1000,
       {true, 100, 200},
       [](Twavefile& d) {
         EXPECT_EQ(At(d, 150, 0), 0.0f);
         EXPECT_EQ(At(d, 150, 1), -150 / 100000.0f);
         EXPECT_EQ(At(d, 200, 0), 200 / 100000.0f);
       }},
      {"mute everything",
       [](Twavefile& d) {
         // An inactive selection applies the mute to the whole document, and the selection is
         // reported as (false, 0, 999).
         d.Mute(TSelection{false, 0, 0});
       },
       1000,
       {false, 0, 999},
       [](Twavefile& d) { EXPECT_EQ(d.Peak, 0.0f); }},
      {"swap a selection",
       [](Twavefile& d) {
         d.SwapChannels(TSelection{true, 100, 199});
       },
       1000,
       {true, 100, 200},
       [](Twavefile& d) {
         EXPECT_EQ(At(d, 150, 0), -150 / 100000.0f);
         EXPECT_EQ(At(d, 150, 1), 150 / 100000.0f);
         EXPECT_EQ(At(d, 250, 0), 250 / 100000.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = Numbered(1000);
    // The preset selection 5 to 6 differs from every expected one, so each result shows that the
    // edit set the selection itself.
    document->View().SetSelection(true, 5, 6);
    c.edit(*document);
    EXPECT_TRUE(document->Ready);
    EXPECT_EQ(document->Length, c.length);
    EXPECT_EQ(Selection(*document), c.selection);
    EXPECT_EQ(document->UndoStack().Count(), 1);
    // The block count is the length rounded up to whole 1024-frame blocks: 1000 gives 1, 900 gives
    // 1, 100 gives 1 and 0 gives 0.
    EXPECT_EQ(document->Overview()->BlockCount(), (c.length + 1023) / 1024);
    if (c.check) c.check(*document);
  }
}

TEST_F(EditTest, InsertSilenceTakesTimeOrSamplesFromItsDialog) {
  struct Case {
    bool useTime;
    const char* time;
    const char* samples;
    int64_t inserted;
  };
  // Half a second at 44100 Hz is 22050 frames.
  const Case cases[] = {{true, "00:00:00.500", "", 22050}, {false, "", "1234", 1234}};
  for (const Case& c : cases) {
    auto document = Numbered(1000);
    host_.insertSilence = {c.useTime, c.time, c.samples};
    document->InsertSilence(400);
    EXPECT_EQ(document->Length, 1000 + c.inserted);
    EXPECT_EQ(At(*document, 400, 0), 0.0f);
    EXPECT_EQ(At(*document, 400 + c.inserted, 0), 400 / 100000.0f);
    // The selection spans the inserted silence and ends on the first moved frame, at 400 +
    // inserted.
    EXPECT_EQ(Selection(*document), std::make_tuple(true, int64_t{400}, 400 + c.inserted));
  }
  // The dialog refuses nothing to insert.
  auto document = Numbered(1000);
  // A zero duration is refused with a message, and the length stays 1000.
  host_.insertSilence = {true, "00:00:00.000", ""};
  document->InsertSilence(0);
  EXPECT_EQ(document->Length, 1000);
  ASSERT_FALSE(host_.messages.empty());
  EXPECT_EQ(host_.messages.back().text, "The duration of silence must be greater than 0 milliseconds.");
}

TEST_F(EditTest, ChecksRefuseWithTheirWarnings) {
  auto document = Numbered(1000);
  // Mask 0 triggers the one-channel warning. Mask 0x0001 with swap triggers the two-channel
  // warning. The messages come in call order, and neither refusal leaves an undo entry or a busy
  // document.
  document->FChannelMask = 0;
  document->DeleteSelection(TSelection{true, 0, 10});
  document->FChannelMask = 0x0001;
  document->SwapChannels(TSelection{false, 0, 0});
  ASSERT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(host_.messages[0].text, "Please select at least one channel to process.");
  EXPECT_EQ(host_.messages[1].text, "Please select at least two channels to process.");
  EXPECT_EQ(host_.messages[1].caption, "Warning");
  EXPECT_TRUE(document->UndoStack().IsEmpty());
  EXPECT_FALSE(document->Busy);
}

TEST_F(EditTest, DeletingMovesACursorInsideOrAfterTheSelection) {
  auto document = Numbered(1000);
  document->View().SetCursorPos(500);
  // With the cursor at 500, after the removed frames 200 to 299, the cursor ends on 199, the frame
  // before the deleted start, rather than shifting to 400.
  document->DeleteSelection(TSelection{true, 200, 299});
  EXPECT_EQ(document->View().CursorPos(), 199);
}

TEST_F(EditTest, CopyOfOneChannelPastesDirectlyOrConverted) {
  auto stereo = Numbered(3000);
  stereo->FChannelMask = 0x0002;
  // Copying only channel 1 fills the clipboard with one channel of 1000 frames and leaves the
  // selection as it was.
  stereo->Copy(TSelection{true, 1000, 1999});
  ASSERT_TRUE(Twavefile::ClipboardStore);
  EXPECT_EQ(Twavefile::ClipboardStore->Channels(), 1);
  EXPECT_EQ(Twavefile::ClipboardStore->Length(), 1000);
  EXPECT_TRUE(stereo->UndoStack().IsEmpty());  // copying changes nothing
  EXPECT_EQ(Selection(*stereo), std::make_tuple(true, int64_t{1000}, int64_t{1999}));
  // This pointer is kept so the pastes below can show whether the clipboard's source was reused or
  // converted.
  const TSampleSource* clipSource = Twavefile::ClipboardStore->Segments(0)[0].source.get();

  // the same rate and one selected channel: the clipboard's segments are used as they are
  auto mono = Numbered(500, 1);
  mono->Paste(TPasteMode::Insert, TFrameRange{0, 0});
  EXPECT_EQ(mono->Length, 1500);
  EXPECT_EQ(mono->Store()->Segments(0)[0].source.get(), clipSource);
  // The first pasted frame is channel 1's frame 1000, so it reads -1000 / 100000.
  EXPECT_EQ(At(*mono, 0, 0), -1000 / 100000.0f);
  EXPECT_EQ(Selection(*mono), std::make_tuple(true, int64_t{0}, int64_t{1000}));

  // two selected channels: converted to two, each carrying the copied channel
  auto other = Numbered(500);
  // Frame 600 of the result is clip frame 100, which is source frame 1100. Both channels carry the
  // copied channel 1's value.
  other->Paste(TPasteMode::Insert, TFrameRange{500, 500});
  EXPECT_EQ(other->Length, 1500);
  EXPECT_NE(other->Store()->Segments(0)[1].source.get(), clipSource);
  EXPECT_EQ(At(*other, 600, 0), -1100 / 100000.0f);
  EXPECT_EQ(At(*other, 600, 1), -1100 / 100000.0f);
}

// Select All, Copy, Paste at the end, Mute: the paste leaves just the pasted copy selected, as the waveform
// view does (with the cursor, past the last frame, back at 0), so the mute silences that copy and adds
// nothing.
TEST_F(EditTest, AMuteAfterAPasteAtTheEndSilencesJustThePastedCopy) {
  auto document = Numbered(1000);
  TDocumentView& view = document->View();
  view.SetSelection(true, 0, 999);
  document->Copy(view.Selection());
  document->Paste(TPasteMode::Insert, TFrameRange{document->Length, document->Length});
  EXPECT_EQ(Selection(*document), std::make_tuple(true, int64_t{1000}, int64_t{1999}));
  // After the paste, the selection covers only the pasted copy, frames 1000 to 1999, and the
  // cursor is back at 0.
  EXPECT_EQ(view.CursorPos(), 0);
  document->Mute(view.Selection());
  EXPECT_EQ(document->Length, 2000);
  EXPECT_EQ(At(*document, 999, 0), 999 / 100000.0f);
  EXPECT_EQ(At(*document, 1000, 0), 0.0f);
  EXPECT_EQ(At(*document, 1999, 1), 0.0f);
}

TEST_F(EditTest, PasteModesPlaceTheClipWhereTheyShould) {
  auto source = Numbered(1000);
  source->Copy(TSelection{true, 0, 999});  // the clip: frames 0..999 of a numbered document
  struct Case {
    const char* name;
    TPasteMode mode;
    int64_t end, start;
    int64_t length;
    int64_t clipAt;     // where the clip's first frame lands
    int64_t keptFrame;  // a frame of the original that must stay where it was (-1: none)
  };
  // Insert at 300 adds 1000 frames: 1200 + 1000 = 2200. Replace over [100, 199) removes 99 frames:
  // 1200 - 99 + 1000 = 2101. Overwrite at 900 covers the last 300 frames and extends by 700: 900 +
  // 1000 = 1900.
  const Case cases[] = {
      {"insert at the cursor", TPasteMode::Insert, 300, 300, 2200, 300, 299},
      {"at the beginning", TPasteMode::Insert, 0, 0, 2200, 0, -1},
      {"at the end", TPasteMode::Insert, 1200, 1200, 2200, 1200, 1199},
      {"replace [100, 199)", TPasteMode::Replace, 199, 100, 2101, 100, -1},
      {"overwrite 300 frames before the end", TPasteMode::Overwrite, 900, 900, 1900, 900, 899},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> samples(2 * 1200, 0.5f);
    auto document = MakeDocument(samples, 2);
    document->Paste(c.mode, TFrameRange{c.start, c.end});
    EXPECT_EQ(document->Length, c.length);
    EXPECT_EQ(At(*document, c.clipAt, 0), 0.0f);
    EXPECT_EQ(At(*document, c.clipAt + 999, 0), 999 / 100000.0f);
    if (c.keptFrame >= 0) {
      EXPECT_EQ(At(*document, c.keptFrame, 0), 0.5f);
    }
    // The pasted range and the frame after it, which at the end is no frame: then just the pasted range.
    EXPECT_EQ(Selection(*document), std::make_tuple(true, c.clipAt, std::min(c.clipAt + 1000, c.length - 1)));
  }
  // replace keeps the frame at the selection end
  std::vector<float> samples(2 * 1200, 0.5f);
  auto document = MakeDocument(samples, 2);
  document->Paste(TPasteMode::Replace, TFrameRange{100, 199});
  // The original frame at the range's end, 199, now sits at 100 + 1000 = 1100, right after the
  // clip's last frame at 1099.
  EXPECT_EQ(At(*document, 1100, 0), 0.5f);
  EXPECT_EQ(At(*document, 1099, 0), 999 / 100000.0f);
}

TEST_F(EditTest, PasteMixAddsAndClampsAndAlwaysConverts) {
  auto loud = MakeDocument(std::vector<float>(2 * 1000, 1.0f), 2);
  loud->Copy(TSelection{true, 0, 999});
  auto quiet = MakeDocument(std::vector<float>(2 * 1500, 0.5f), 2);
  // The file count is taken before the mix, because mixing writes a new converted source even when
  // rate and channels match.
  const size_t sourcesBefore = TempFiles().size();
  quiet->Paste(TPasteMode::Mix,
               TFrameRange{1000, 1000});  // the last 500 frames of the document, then 500 beyond its end
  EXPECT_GT(TempFiles().size(), sourcesBefore);  // a converted source was written
  // 500 frames overlap the document and 500 extend it, so 1500 + 500 = 2000.
  EXPECT_EQ(quiet->Length, 2000);
  EXPECT_EQ(At(*quiet, 999, 0), 0.5f);
  EXPECT_EQ(At(*quiet, 1000, 0), 1.0f);  // 1.5 clamped
  EXPECT_EQ(At(*quiet, 1499, 1), 1.0f);
  EXPECT_EQ(At(*quiet, 1500, 0), 1.0f);  // past the document's end the clip plays alone
  EXPECT_EQ(quiet->Peak, 1.0f);
}

TEST_F(EditTest, PasteOfAnotherRateIsResampled) {
  // One second at 44100 Hz is pasted into one second at 48000 Hz. The clip resampled to about
  // 48000 frames gives a total near 96000, allowed to be off by 2.
  auto cd = Numbered(44100, 1, 44100);
  cd->Copy(TSelection{true, 0, 44099});
  auto dat = MakeDocument(std::vector<float>(48000, 0.0f), 1, 48000);
  dat->Paste(TPasteMode::Insert, TFrameRange{0, 0});
  EXPECT_NEAR(static_cast<double>(dat->Length), 96000.0, 2.0);
  EXPECT_EQ(dat->SampleRate, 48000);
}

TEST_F(EditTest, CutIsCopyThenDelete) {
  auto document = Numbered(1000);
  // Frames 500 to 599 go to the clipboard and leave the document. Old frame 600 becomes 500, and a
  // single undo entry restores all 1000 frames.
  document->Cut(TSelection{true, 500, 599});
  EXPECT_EQ(document->Length, 900);
  EXPECT_EQ(Twavefile::ClipboardStore->Length(), 100);
  EXPECT_EQ(At(*document, 500, 0), 600 / 100000.0f);
  EXPECT_EQ(document->UndoStack().Count(), 1);
  document->Undo();
  EXPECT_EQ(document->Length, 1000);
}

}  // namespace
}  // namespace sonvale
