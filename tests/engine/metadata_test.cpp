// The document's metadata: a part of every version (so undo brings it back), carried into new documents
// made from a document, and the flag that says whether an effect changed what the loudness fields measured.
#include <gtest/gtest.h>

#include "docfixture.h"
#include "halveeffect.h"
#include "tags/metadata.h"
#include "tags/tagrows.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::ReadAll;

using testing::THalve;

// A title, a loudness field and one picture, so that comparisons cover fields and pictures alike.
// The lowercase "title" is filed as TITLE.
TMetadata Tagged(const std::string& title) {
  TMetadata metadata;
  metadata.Set("title", title);
  metadata.Set("REPLAYGAIN_TRACK_GAIN", "-3.00 dB");
  metadata.pictures.push_back(TPicture{3, "image/png", "cover", {1, 2, 3, 250}});
  return metadata;
}

// Stereo samples rising from 0 to 0.4975 in steps of 0.0025 and starting over every 200 samples,
// so any change to a sample shows.
std::vector<float> Ramp(size_t frames) {
  std::vector<float> samples(frames * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 200) / 400.0f;
  return samples;
}

TEST_F(DocumentTest, ReplacingTheMetadataIsAnUndoableVersionWithTheSameAudio) {
  auto document = MakeDocument(Ramp(5000), 2);
  EXPECT_TRUE(document->Metadata().Empty());
  // Cleared so that only the metadata change can set it again.
  document->Modified = false;
  const std::vector<float> audio = ReadAll(*document->Store());

  document->SetMetadata(Tagged("First"));
  EXPECT_EQ(document->Metadata(), Tagged("First"));
  EXPECT_TRUE(document->Modified);
  // The change is one version on the undo stack, and the samples stay as they were.
  EXPECT_EQ(document->UndoStack().Count(), 1);
  EXPECT_EQ(ReadAll(*document->Store()), audio);

  document->SetMetadata(Tagged("Second"));
  document->Undo();
  // Undo returns the first title; the lookup finds the key whatever case was used when it was set.
  EXPECT_EQ(document->Metadata().Value("TITLE"), "First");
  document->Undo();
  // A second undo reaches the document as it was made, with no metadata.
  EXPECT_TRUE(document->Metadata().Empty());
  document->Redo();
  document->Redo();
  EXPECT_EQ(document->Metadata(), Tagged("Second"));
  EXPECT_EQ(ReadAll(*document->Store()), audio);
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(DocumentTest, OnlyOperationsThatChangeSamplesMarkTheAudioAltered) {
  auto document = MakeDocument(Ramp(5000), 2);
  document->SetMetadata(Tagged("Song"));
  // Deleting and inserting silence move samples but change none of them, so they leave the flag
  // clear.
  document->DeleteSelection(TSelection{true, 0, 999});
  document->InsertSilence(100);
  EXPECT_FALSE(document->AudioAltered());

  // An effect rewrites samples and so sets the flag.
  ASSERT_TRUE(document->ApplyEffect(std::make_unique<THalve>(document->EffectContext()),
                                    Twavefile::TEffectRun::Pass, TSelection{}, "Halve"));
  EXPECT_TRUE(document->AudioAltered());
  // The metadata itself is untouched: a save decides what to leave out.
  EXPECT_EQ(document->Metadata(), Tagged("Song"));
  // The flag belongs to each version: undo clears it and redo sets it again.
  document->Undo();
  EXPECT_FALSE(document->AudioAltered());
  document->Redo();
  EXPECT_TRUE(document->AudioAltered());

  auto muted = MakeDocument(Ramp(5000), 2);
  // Muting even eleven frames counts as a change to the samples.
  muted->Mute(TSelection{true, 10, 20});
  EXPECT_TRUE(muted->AudioAltered());
}

TEST_F(DocumentTest, NewDocumentsTakeTheMetadataOfTheirOrigin) {
  auto original = MakeDocument(Ramp(4000), 2);
  original->SetMetadata(Tagged("Origin"));
  // The original's flag is set before the copies are made, showing that the flag travels along
  // with the metadata.
  ASSERT_TRUE(original->ApplyEffect(std::make_unique<THalve>(original->EffectContext()),
                                    Twavefile::TEffectRun::Pass, TSelection{}, "Halve"));

  Twavefile copy(host_, encoders_);
  copy.NewFromDocument("Untitled-2", *original);
  Twavefile range(host_, encoders_);
  range.NewFromRange("Untitled-3", *original, TFrameRange{100, 900}, kAllChannels);
  for (const Twavefile* made : {&copy, &range}) {
    EXPECT_EQ(made->Metadata(), Tagged("Origin"));
    EXPECT_TRUE(made->AudioAltered());
  }
  Twavefile empty(host_, encoders_);
  // A new empty document starts with no metadata and the flag clear.
  empty.NewEmpty("Untitled-4", 44100, 2);
  EXPECT_TRUE(empty.Metadata().Empty());
  EXPECT_FALSE(empty.AudioAltered());
}

TEST(MetadataForSavingTest, DropsEncoderFieldsAlwaysAndLoudnessFieldsAfterAnEffect) {
  TMetadata metadata;
  for (const char* key :
       {"TITLE", "REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_ALBUM_PEAK", "R128_TRACK_GAIN", "COMMENT:ITUNNORM",
        "ITUNSMPB", "ENCODER", "ENCODING", "CUSTOM", "WAVEFORMATEXTENSIBLE_CHANNEL_MASK"}) {
    // Set files each key in upper case, and the names come out in sorted order, as the expected
    // lists show.
    metadata.Set(key, "x");
  }
  auto keys = [](const TMetadata& m) {
    std::vector<std::string> names;
    for (const auto& field : m.fields) names.push_back(field.first);
    return names;
  };
  // Without an effect, only ENCODER, ENCODING, ITUNSMPB and the channel-mask field are dropped.
  EXPECT_EQ(keys(MetadataForSaving(metadata, false)),
            (std::vector<std::string>{"COMMENT:ITUNNORM", "CUSTOM", "R128_TRACK_GAIN",
                                      "REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_TRACK_GAIN", "TITLE"}));
  // After an effect, the REPLAYGAIN, R128 and COMMENT:ITUNNORM fields are dropped as well.
  EXPECT_EQ(keys(MetadataForSaving(metadata, true)), (std::vector<std::string>{"CUSTOM", "TITLE"}));
}

TEST(MetadataForSavingTest, SetFilesKeysInUpperCaseAndAnEmptyValueRemoves) {
  TMetadata metadata;
  metadata.Set("Title", "One");
  metadata.Set("TITLE", "Two");
  // Keys differing only in case are one field, and the later value wins.
  EXPECT_EQ(metadata.fields.size(), 1u);
  EXPECT_EQ(metadata.Value("title"), "Two");
  // An empty value removes the field; with no pictures, the metadata is then empty.
  metadata.Set("title", "");
  EXPECT_TRUE(metadata.Empty());
}

TEST(MergeMetadataTest, TheTagLibrarysFieldsWinAndFfmpegAddsOnlyWhatItAloneRead) {
  TMetadata taglib;
  taglib.fields = {{"TITLE", {"Ours"}}, {"LABEL", {"Quill Records"}}, {"ARTIST", {"A", "B"}}};
  taglib.pictures.push_back(TPicture{3, "image/png", "", {1, 2, 3}});
  TMetadata ffmpeg;
  ffmpeg.fields = {
      {"TITLE", {"Theirs"}},             // both have it: ours stays
      {"PUBLISHER", {"Quill Records"}},  // the same value under FFmpeg's name
      {"AUTHOR", {"Chunk Author"}},      // only FFmpeg read it
      {"COPYRIGHT", {"2020 Quill"}},
      {"MAJOR_BRAND", {"M4A "}},  // the container's, not the content's
      {"LANGUAGE", {"und"}},
  };
  const TMetadata merged = MergeMetadata(taglib, ffmpeg);
  const std::map<std::string, std::vector<std::string>> expected = {{"TITLE", {"Ours"}},
                                                                    {"LABEL", {"Quill Records"}},
                                                                    {"ARTIST", {"A", "B"}},
                                                                    {"AUTHOR", {"Chunk Author"}},
                                                                    {"COPYRIGHT", {"2020 Quill"}}};
  EXPECT_EQ(merged.fields, expected);
  // Pictures come from the TagLib side.
  EXPECT_EQ(merged.pictures, taglib.pictures);
  // A language that is one is a field like any other.
  ffmpeg.fields = {{"LANGUAGE", {"eng"}}};
  // With nothing from TagLib, a real language code passes through unchanged.
  EXPECT_EQ(MergeMetadata(TMetadata{}, ffmpeg).fields, ffmpeg.fields);
}

TEST(TagRowsTest, EveryValueThenEveryPictureEachOnOneLine) {
  TMetadata metadata;
  metadata.fields["ARTIST"] = {"One", "Two"};
  metadata.fields["LYRICS"] = {"first\r\nsecond\nthird"};
  metadata.pictures.push_back(TPicture{4, "image/jpeg", "back", std::vector<unsigned char>(2048)});
  metadata.pictures.push_back(TPicture{42, "image/png", "", {1}});
  std::vector<std::string> lines;
  // Each value of a field is its own row, and line breaks (CRLF or LF alike) are written as a
  // literal backslash-n. Pictures follow the fields, shown with their type's name, MIME type and
  // size.
  for (const TTagRow& row : TagRows(metadata)) lines.push_back(TagRowText(row));
  EXPECT_EQ(lines, (std::vector<std::string>{"Tag ARTIST: One", "Tag ARTIST: Two",
                                             "Tag LYRICS: first\\nsecond\\nthird",
                                             "Picture: Back Cover, image/jpeg, 2048 bytes",
                                             "Picture: Other, image/png, 1 bytes"}));
  const std::vector<TTagRow> rows = TagRows(metadata);
  // Field rows are labelled with their key; picture rows carry the label Picture and the picture
  // flag.
  EXPECT_EQ(rows[0].label, "ARTIST");
  EXPECT_FALSE(rows[0].picture);
  EXPECT_EQ(rows[3].label, "Picture");
  EXPECT_TRUE(rows[3].picture);
  // No fields and no pictures give no rows.
  EXPECT_TRUE(TagRows(TMetadata{}).empty());
}

TEST(FieldKeyProblemTest, OnlyNamesEveryFormatCanHoldPass) {
  const std::pair<std::string, bool> cases[] = {
      {"MOOD", true},       {"ORIGINAL YEAR", true}, {"musicbrainz_trackid", true}, {"A}", true},
      {"", false},          {"A=B", false},          {"=", false},                  {"TAB\tKEY", false},
      {"LINE\nKEY", false}, {"~KEY", false},         {"\x7F", false},
      {"M\xC3\x96\xC3\x96" "D", false},
  };
  // An empty problem text means the key passes. Keys with '=', a tab, a line break, '~', the DEL
  // byte or bytes outside ASCII fail, as does the empty key.
  for (const auto& [key, good] : cases) EXPECT_EQ(FieldKeyProblem(key).empty(), good) << key;
  // Spaces alone name nothing; spaces inside a name are fine.
  const std::pair<std::string, bool> spaces[] = {{" ", false}, {"   ", false}, {" A ", true}};
  for (const auto& [key, good] : spaces) EXPECT_EQ(FieldKeyProblem(key).empty(), good) << key;
}

TEST(ImageMimeTypeTest, TheFirstBytesDecide) {
  using Bytes = std::vector<unsigned char>;
  const std::pair<Bytes, std::string> cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, "image/jpeg"},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, "image/png"},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, ""},  // cut short
      {{'G', 'I', 'F', '8', '9', 'a'}, ""},
      {{0xFF, 0xD8}, ""},
      {{}, ""},
  };
  // Only complete JPEG (FF D8 FF) and 8-byte PNG signatures are named. Shorter input, and other
  // formats such as GIF here, give an empty string.
  for (const auto& [bytes, mime] : cases) EXPECT_EQ(ImageMimeType(bytes), mime) << bytes.size();
}

}  // namespace
}  // namespace sonvale
