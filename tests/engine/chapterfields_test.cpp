// Chapter comments: which fields are chapters (and so never tags), and the comments made from chapter starts.
#include <gtest/gtest.h>

#include "tags/chapterfields.h"

namespace sonvale {
namespace {

// A key is a chapter field when it is CHAPTER in any case, then digits, then nothing, NAME or URL.
// Prefixes, other suffixes and a missing number all fail.
TEST(ChapterFields, OnlyNumberedChapterCommentsAreChapters) {
  const struct {
    const char* key;
    bool chapter;
  } cases[] = {
      {"CHAPTER001", true},      {"chapter001name", true},
      {"CHAPTER012URL", true},   {"CHAPTER7", true},
      {"Chapter0001Name", true}, {"CHAPTER", false},
      {"CHAPTERS", false},       {"CHAPTERNAME", false},
      {"CHAPTER001X", false},    {"CHAPTER001NAMES", false},
      {"MYCHAPTER001", false},   {"CHAP", false},
      {"TITLE", false},          {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsChapterField(c.key), c.chapter) << c.key;

  TMetadata metadata;
  metadata.Set("TITLE", "Song");
  metadata.Set("CHAPTER001", "00:00:01.000");
  metadata.Set("CHAPTER001NAME", "One");
  metadata.Set("CHAPTERS", "kept: not a chapter comment");
  // Only the two chapter keys go; TITLE and CHAPTERS, which has no number, stay.
  RemoveChapterFields(metadata);
  EXPECT_EQ(metadata.fields.size(), 2u);
  EXPECT_EQ(metadata.Value("TITLE"), "Song");
  EXPECT_EQ(metadata.Value("CHAPTERS"), "kept: not a chapter comment");
}

TEST(ChapterFields, CommentsNumberChaptersFromOneWithTheirStartAndName) {
  using TComments = std::vector<std::pair<std::string, std::string>>;
  // Chapters are numbered in the order given, not by start: 3723045 ms prints as 01:02:03.045. An
  // empty name writes no NAME comment, and the start -5 prints as zero.
  EXPECT_EQ(ChapterComments({{0, "Intro"}, {3723045, "Späť"}, {59999, ""}, {-5, "Before"}}),
            (TComments{{"CHAPTER001", "00:00:00.000"},
                       {"CHAPTER001NAME", "Intro"},
                       {"CHAPTER002", "01:02:03.045"},
                       {"CHAPTER002NAME", "Späť"},
                       {"CHAPTER003", "00:00:59.999"},
                       {"CHAPTER004", "00:00:00.000"},
                       {"CHAPTER004NAME", "Before"}}));
  EXPECT_TRUE(ChapterComments({}).empty());

  // Readers take three digits: the numbers stop at 999.
  const std::vector<TChapterStart> many(1200, TChapterStart{1000, ""});
  // With empty names each chapter yields one comment. So 1200 chapters stop at exactly
  // kMaxChapterComments comments, ending at CHAPTER999.
  const TComments comments = ChapterComments(many);
  ASSERT_EQ(comments.size(), kMaxChapterComments);
  EXPECT_EQ(comments.back().first, "CHAPTER999");
}

}  // namespace
}  // namespace sonvale
