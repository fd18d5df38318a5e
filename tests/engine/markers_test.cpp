// Markers and regions in the document: each edit moves them with the audio, conversion rescales them, changing
// them is an undoable version that shares every sample, and the journal keeps them.
#include <gtest/gtest.h>

#include <functional>

#include "docfixture.h"
#include "engine/journalformat.h"
#include "engine/markeredits.h"
#include "halveeffect.h"
#include "journalscenario.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::ReadAll;
using testing::THalve;

// A point is a marker whose start and end are the same frame.
TMarker Point(int64_t at, const char* name) { return {at, at, name}; }
// Regions are half-open: Region(200, 400, "R") covers frames 200 through 399.
TMarker Region(int64_t start, int64_t end, const char* name) { return {start, end, name}; }

// 1000 frames: point A at 100, region R over [200, 400), point B at 500, region S over [600, 900).
TMarkerList Reference() {
  return TMarkerList({Point(100, "A"), Region(200, 400, "R"), Point(500, "B"), Region(600, 900, "S")});
}

// Each splice reads as {start, frames removed, frames inserted}. For example, {50, 200, 0} removes
// [50, 250): A at 100 goes, R [200, 400) loses its first 50 frames and moves 200 earlier to [50,
// 200), and B and S move 200 earlier.
TEST(MarkerEdits, SplicesMoveShrinkAndDropMarkersAsTheAudioMoves) {
  struct Case {
    const char* what;
    TSplice splice;
    std::vector<TMarker> expected;
  };
  // A point at the edge of an edit survives. At a removal's end it moves to the removal's start,
  // and an insertion at its own frame pushes it later. A region ending where an insertion starts
  // keeps its end, while one containing the insertion grows by its length.
  const Case cases[] = {
      {"removal before all but A", {150, 30, 0},
       {Point(100, "A"), Region(170, 370, "R"), Point(470, "B"), Region(570, 870, "S")}},
      {"removal over A and into R", {50, 200, 0},
       {Region(50, 200, "R"), Point(300, "B"), Region(400, 700, "S")}},
      {"removal of R exactly keeps the points at its edges", {200, 200, 0},
       {Point(100, "A"), Point(300, "B"), Region(400, 700, "S")}},
      {"removal inside S shrinks it", {700, 100, 0},
       {Point(100, "A"), Region(200, 400, "R"), Point(500, "B"), Region(600, 800, "S")}},
      {"removal ending at A moves A to its start", {0, 100, 0},
       {Point(0, "A"), Region(100, 300, "R"), Point(400, "B"), Region(500, 800, "S")}},
      {"insertion at A comes before it", {100, 0, 50},
       {Point(150, "A"), Region(250, 450, "R"), Point(550, "B"), Region(650, 950, "S")}},
      {"insertion at R's end comes after R", {400, 0, 50},
       {Point(100, "A"), Region(200, 400, "R"), Point(550, "B"), Region(650, 950, "S")}},
      {"insertion inside S lengthens it", {700, 0, 50},
       {Point(100, "A"), Region(200, 400, "R"), Point(500, "B"), Region(600, 950, "S")}},
      {"replacement from A keeps A", {100, 100, 30},
       {Point(100, "A"), Region(130, 330, "R"), Point(430, "B"), Region(530, 830, "S")}},
  };
  // Each case splices a fresh Reference() list, so no case sees another's result.
  for (const Case& c : cases) {
    EXPECT_EQ(Spliced(Reference(), c.splice).Items(), c.expected) << c.what;
  }
}

// Cropping to [150, 650) drops A, moves the rest 150 earlier and cuts S at 650, giving S [450,
// 500). Halving the rate from 44100 to 22050 halves every position, so S [600, 900) becomes [300,
// 450).
TEST(MarkerEdits, CropRescaleAndLengthLimit) {
  EXPECT_EQ(Cropped(Reference(), 150, 650, 1000).Items(),
            (std::vector<TMarker>{Region(50, 250, "R"), Point(350, "B"), Region(450, 500, "S")}));
  EXPECT_EQ(Rescaled(Reference(), 44100, 22050, 500).Items(),
            (std::vector<TMarker>{Point(50, "A"), Region(100, 200, "R"), Point(250, "B"), Region(300, 450, "S")}));
  // A file may name places past its audio: those go, and a region running past the end ends there.
  EXPECT_EQ(WithinLength(Reference(), 700).Items(),
            (std::vector<TMarker>{Point(100, "A"), Region(200, 400, "R"), Point(500, "B"), Region(600, 700, "S")}));
}

// Documents whose audio and markers line up with Reference(), for edits made through the document
// rather than on the list alone.
class MarkerDocumentTest : public DocumentTest {
 protected:
  // A stereo document of 1000 frames: silence, then [200, 800) of distinct samples, then silence.
  std::unique_ptr<Twavefile> Marked() {
    // 1000 stereo frames, interleaved left then right.
    std::vector<float> samples(2000, 0.0f);
    // Both channels of frame f hold 0.1 + f/2000, for example 0.2 at frame 200. No frame in [200,
    // 800) is zero, so trimming silence keeps exactly that span.
    for (size_t f = 200; f < 800; ++f) samples[2 * f] = samples[2 * f + 1] = 0.1f + static_cast<float>(f) / 2000;
    auto document = MakeDocument(samples, 2);
    // Setting the markers is an undoable version of its own, so the first Undo after an edit
    // returns to this list.
    EXPECT_TRUE(document->SetMarkers(Reference(), TUndoOperation::EditMarkers));
    return document;
  }
};

TEST_F(MarkerDocumentTest, EveryEditMovesTheMarkersWithTheAudio) {
  using TDoc = Twavefile;
  struct Case {
    const char* what;
    std::function<void(TDoc&)> edit;
    std::vector<TMarker> expected;
  };
  // Edits that keep the length and the place of every frame leave the list exactly as Reference()
  // gives it.
  const std::vector<TMarker> unchanged = Reference().Items();
  // Selection ends are inclusive: {true, 50, 249} deletes 200 frames from 50, the same as the
  // splice {50, 200, 0} above. Trimming to [150, 649] likewise matches the crop to [150, 650).
  const Case cases[] = {
      {"delete", [](TDoc& d) { d.DeleteSelection(TSelection{true, 50, 249}); },
       {Region(50, 200, "R"), Point(300, "B"), Region(400, 700, "S")}},
      {"cut", [](TDoc& d) { d.Cut(TSelection{true, 0, 99}); },
       {Point(0, "A"), Region(100, 300, "R"), Point(400, "B"), Region(500, 800, "S")}},
      {"trim", [](TDoc& d) { d.Trim(TSelection{true, 150, 649}); },
       {Region(50, 250, "R"), Point(350, "B"), Region(450, 500, "S")}},
      {"insert silence",
       [this](TDoc& d) {
         // The host's prepared answer supplies the length of the silence; the expected list is
         // that of inserting 50 frames at frame 100.
         host_.insertSilence = {false, "", "50"};
         d.InsertSilence(100);
       },
       {Point(150, "A"), Region(250, 450, "R"), Point(550, "B"), Region(650, 950, "S")}},
      {"paste insert",
       [](TDoc& d) {
         d.Copy(TSelection{true, 0, 29});
         // Thirty copied frames go in where R ends, so R keeps its end while B and S move 30
         // later.
         d.Paste(TPasteMode::Insert, TFrameRange{400, 400});
       },
       {Point(100, "A"), Region(200, 400, "R"), Point(530, "B"), Region(630, 930, "S")}},
      {"paste replace",
       [](TDoc& d) {
         d.Copy(TSelection{true, 0, 29});
         // Replacing [100, 200) with 30 frames matches the splice {100, 100, 30}: A stays at 100
         // and everything after it moves 70 earlier.
         d.Paste(TPasteMode::Replace, TFrameRange{100, 200});
       },
       {Point(100, "A"), Region(130, 330, "R"), Point(430, "B"), Region(530, 830, "S")}},
      {"trim silence",
       [this](TDoc& d) {
         // The document is silent outside [200, 800), so the trim keeps those 600 frames. A is cut
         // away, R becomes [0, 200) and S is cut at 800 to [400, 600).
         host_.trimSilence = {-4000, "00:00:00.000", TTrimMode::Both};
         d.TrimSilence(TSelection{});
       },
       {Region(0, 200, "R"), Point(300, "B"), Region(400, 600, "S")}},
      {"paste overwrite", [](TDoc& d) {
         d.Copy(TSelection{true, 0, 29});
         // Overwriting keeps the length, so no marker moves.
         d.Paste(TPasteMode::Overwrite, TFrameRange{100, 130});
       }, unchanged},
      {"mute", [](TDoc& d) { d.Mute(TSelection{true, 0, 999}); }, unchanged},
      {"effect",
       [](TDoc& d) {
         d.ApplyEffect(std::make_unique<THalve>(d.EffectContext()), TDoc::TEffectRun::Pass, TSelection{}, "Halve");
       },
       unchanged},
      {"delete in one channel",
       [](TDoc& d) {
         // With this channel mask set, the delete leaves every marker where it was.
         d.FChannelMask = WithChannel(0, 0);
         d.DeleteSelection(TSelection{true, 50, 249});
       },
       unchanged},
      {"conversion",
       [this](TDoc& d) {
         host_.format = {22050, 2};
         // Converting to 22050 halves each position, as in the Rescaled case above.
         d.ConvertFormat();
       },
       {Point(50, "A"), Region(100, 200, "R"), Point(250, "B"), Region(300, 450, "S")}},
  };
  // Each case starts from a fresh document, then checks that undo and redo carry the markers along
  // with the audio.
  for (const Case& c : cases) {
    auto document = Marked();
    c.edit(*document);
    EXPECT_EQ(document->Markers().Items(), c.expected) << c.what;
    // Undo brings back the markers with the audio they marked.
    document->Undo();
    EXPECT_EQ(document->Markers(), Reference()) << c.what;
    document->Redo();
    EXPECT_EQ(document->Markers().Items(), c.expected) << c.what;
    // The streamed message is built only when the check fails, which is when the list holds a
    // message to show.
    EXPECT_TRUE(host_.messages.empty()) << c.what << ": " << host_.messages.front().text;
    // Cleared so that one case's messages cannot fail the next case.
    host_.messages.clear();
  }
}

TEST_F(MarkerDocumentTest, ChangingMarkersIsAVersionThatSharesEverySampleAndKeepsPlaying) {
  auto document = Marked();
  // A snapshot of the samples, compared after the marker changes to show they share every sample.
  const std::vector<float> audio = ReadAll(*document->Store());
  // Marked() left one version on the undo stack, named EditMarkers.
  EXPECT_EQ(document->UndoOperation(), TUndoOperation::EditMarkers);
  // The same list again is no change.
  EXPECT_FALSE(document->SetMarkers(Reference(), TUndoOperation::AddMarker));
  EXPECT_EQ(document->UndoStack().Count(), 1);

  // Playback reads on through the change, from where it was.
  std::vector<float> played(200 * 2);
  document->SetPlayRange(document->Length, 0);
  // The first 100 frames fill the first 200 floats.
  ASSERT_EQ(document->FillPlayBuffer(played.data(), 100), 100);
  TMarkerList more = document->Markers();
  more.Add(Point(700, "C"));
  // The marker change lands between two playback reads.
  ASSERT_TRUE(document->SetMarkers(more, TUndoOperation::AddMarker));
  ASSERT_EQ(document->FillPlayBuffer(played.data() + 200, 100), 100);
  // The 200 frames read match the first 200 frames of the audio, so playback neither restarted nor
  // skipped across the change.
  EXPECT_EQ(played, std::vector<float>(audio.begin(), audio.begin() + 400));

  EXPECT_EQ(ReadAll(*document->Store()), audio);
  EXPECT_EQ(document->UndoOperation(), TUndoOperation::AddMarker);
  document->Undo();
  EXPECT_EQ(document->Markers(), Reference());
  // The second undo goes back past Marked()'s version, to a document with no markers.
  document->Undo();
  EXPECT_TRUE(document->Markers().Empty());
  document->Redo();
  // Both redos bring back the list with C added, over unchanged samples.
  document->Redo();
  EXPECT_EQ(document->Markers(), more);
  EXPECT_EQ(ReadAll(*document->Store()), audio);
}

TEST_F(MarkerDocumentTest, NewDocumentsFromARangeTakeTheMarkersWithinIt) {
  auto document = Marked();
  Twavefile part(host_, encoders_);
  // The range [150, 650) takes its markers as Cropped does above.
  part.NewFromRange(folder_ + "/part.wav", *document, TFrameRange{150, 650}, kAllChannels);
  EXPECT_EQ(part.Markers().Items(),
            (std::vector<TMarker>{Region(50, 250, "R"), Point(350, "B"), Region(450, 500, "S")}));
  Twavefile copy(host_, encoders_);
  copy.NewFromDocument(folder_ + "/copy.wav", *document);
  EXPECT_EQ(copy.Markers(), Reference());
}

TEST_F(MarkerDocumentTest, ASaveSaysOnceWhatItsFormatCannotKeepOfTheMarkers) {
  struct Case {
    const char* file;
    const char* warning;  // "" for none
  };
  const Case cases[] = {
      {"keeps.wav", ""},
      {"starts.flac", "This file format keeps only where each region starts: the regions are saved as markers."},
      {"none.wma", "This file format cannot hold markers or regions: the saved file has none of them."},
  };
  for (const Case& c : cases) {
    auto document = Marked();
    host_.messages.clear();
    // Only the file name differs between cases. The WAV save keeps everything, the FLAC save turns
    // regions into markers, and the WMA save drops them, each saying so in a single message.
    ASSERT_TRUE(document->SaveAs(folder_ + "/" + c.file)) << c.file;
    EXPECT_TRUE(document->Saved) << c.file;
    std::vector<std::string> texts;
    for (const auto& message : host_.messages) texts.push_back(message.text);
    // An empty warning means the save must post no message at all.
    EXPECT_EQ(texts, c.warning[0] == 0 ? std::vector<std::string>{} : std::vector<std::string>{c.warning}) << c.file;
  }
  // Points alone fit a format that keeps starts.
  auto points = MakeDocument(std::vector<float>(2000, 0.1f), 2);
  // Points have start equal to end, so a format that keeps only starts loses nothing and the save
  // stays silent.
  points->SetMarkers(TMarkerList({Point(10, "a"), Point(20, "b")}), TUndoOperation::EditMarkers);
  host_.messages.clear();
  ASSERT_TRUE(points->SaveAs(folder_ + "/points.flac"));
  EXPECT_TRUE(host_.messages.empty());
}

TEST(MarkerJournal, EachVersionKeepsItsMarkersAndOlderJournalsReadWithout) {
  TJournalContents journal;
  // One list is shared by the current version and the first undo version, to check that decoding
  // keeps the sharing.
  auto shared = std::make_shared<const TMarkerList>(Reference());
  journal.current.state.Markers = shared;
  journal.undo.resize(2);
  journal.undo[0].state.Markers = shared;
  // A name with non-ASCII bytes, to check that it comes back byte for byte.
  journal.undo[1].state.Markers = std::make_shared<const TMarkerList>(TMarkerList({Point(5, "\xc3\xa9t\xc3\xa9")}));
  // The redo version has no marker list at all.
  journal.redo.resize(1);
  const TJournalContents decoded = DecodeJournal(EncodeJournal(journal));
  ASSERT_TRUE(decoded.current.state.Markers);
  EXPECT_EQ(*decoded.current.state.Markers, Reference());
  // Versions that shared a list share it again.
  EXPECT_EQ(decoded.undo[0].state.Markers, decoded.current.state.Markers);
  EXPECT_EQ(decoded.undo[1].state.Markers->Items(), (std::vector<TMarker>{Point(5, "\xc3\xa9t\xc3\xa9")}));
  // A version without markers decodes with a null list.
  EXPECT_FALSE(decoded.redo[0].state.Markers);

  // A journal written before markers existed ends after the operations' names: its table (no lists, an
  // entry of 0 per version) and checksum cut off and the checksum made again, it reads with no markers.
  journal.current.state.Markers.reset();
  journal.undo[0].state.Markers.reset();
  journal.undo[1].state.Markers.reset();
  const std::string bytes = EncodeJournal(journal);
  // Cut the 8-byte checksum and the 20-byte table: 4 bytes, then a 4-byte entry for each of the
  // four versions (current, two undo, one redo).
  std::string older = bytes.substr(0, bytes.size() - (4 + 4 * 4) - 8);
  // A 64-bit FNV-1a hash over the remaining bytes, with the offset basis here and the prime in the
  // loop.
  uint64_t sum = 14695981039346656037ull;
  for (const char c : older) sum = (sum ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // The checksum is appended in the machine's own byte order.
  older.append(reinterpret_cast<const char*>(&sum), sizeof sum);
  const TJournalContents read = DecodeJournal(older);
  EXPECT_FALSE(read.current.state.Markers);
  // Both undo versions still decode; only their marker lists are absent.
  EXPECT_EQ(read.undo.size(), 2u);
}

}  // namespace
}  // namespace sonvale
