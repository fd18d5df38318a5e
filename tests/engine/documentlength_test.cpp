// Results longer than the longest document are refused before any work, and silence costs no storage.
#include <gtest/gtest.h>

#include "docfixture.h"
#include "engine/documentlimits.h"

namespace sonvale {
namespace {

using testing::DocumentTest;

constexpr const char* kTooLong =
    "The result would be longer than 8589934592 samples, the longest document the editor can hold.";

class DocumentLengthTest : public DocumentTest {
 protected:
  void TearDown() override {
    Twavefile::ClipboardStore.reset();
    DocumentTest::TearDown();
  }
  std::unique_ptr<Twavefile> Small() { return MakeDocument(std::vector<float>(2000, 0.25f), 2); }
  // A clipboard of `frames` frames of silence at `rate`, made without writing a sample.
  static void SilentClipboard(int64_t frames, int32_t rate) {
    auto clip = std::make_unique<TLargeFile>(2, rate);
    clip->AppendSourceToAll(TLargeFile::CreateSilenceSource(frames));
    clip->UpdateLength();
    Twavefile::ClipboardStore = std::move(clip);
  }
};

TEST_F(DocumentLengthTest, SilenceSourcesWriteNothing) {
  const size_t before = TempFiles().size();
  const TSourceRef silence = TLargeFile::CreateSilenceSource(kMaxDocumentFrames);
  EXPECT_EQ(silence->Length(), kMaxDocumentFrames);
  EXPECT_EQ(TempFiles().size(), before);
}

TEST_F(DocumentLengthTest, InsertSilenceRefusesResultsBeyondTheLongestDocument) {
  struct Case {
    bool useTime;
    const char* time;
    const char* samples;
  };
  const Case cases[] = {
      {false, "", "8589933593"},  // the 1000 frames of the document plus this are one frame too many
      {false, "", "999999999999999999"},
      {true, "99999:00:00.000", ""},
      {true, "2147483647:00:00.000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.useTime ? c.time : c.samples);
    auto document = Small();
    host_.messages.clear();
    host_.insertSilence = {c.useTime, c.time, c.samples};
    document->InsertSilence(500);
    EXPECT_EQ(document->Length, 1000);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].text, kTooLong);
    EXPECT_TRUE(document->UndoStack().IsEmpty());
  }
  // Up to the limit itself the silence goes in: the insert writes no samples.
  auto document = Small();
  host_.messages.clear();
  host_.insertSilence = {false, "", "8589933592"};
  document->InsertSilence(500);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_EQ(document->Length, kMaxDocumentFrames);
}

TEST_F(DocumentLengthTest, PasteRefusesResultsBeyondTheLongestDocument) {
  struct Case {
    const char* name;
    int64_t clipFrames;
    int32_t clipRate;
    int64_t mode, end, start;
  };
  const Case cases[] = {
      {"insert", kMaxDocumentFrames - 999, 44100, 1, 0, 0},
      {"replace a part", kMaxDocumentFrames - 499, 44100, 2, 500, 0},
      {"overwrite past the end", kMaxDocumentFrames - 499, 44100, 3, 500, 500},
      {"mix past the end", kMaxDocumentFrames - 499, 44100, 4, 500, 500},
      // At 8 kHz the clipboard is short enough, but converted to the document's 44.1 kHz it is not.
      {"insert from another rate", kMaxDocumentFrames / 4, 8000, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = Small();
    host_.messages.clear();
    SilentClipboard(c.clipFrames, c.clipRate);
    document->Paste(static_cast<TPasteMode>(c.mode), TFrameRange{c.start, c.end});
    EXPECT_EQ(document->Length, 1000);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].text, kTooLong);
    EXPECT_TRUE(document->UndoStack().IsEmpty());
  }
}

}  // namespace
}  // namespace sonvale
