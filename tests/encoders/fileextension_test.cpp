/*
 * Checks that FileExtension returns the suffix of the last path component from its final dot, with
 * its case kept, and an empty string when that component has no dot.
 */
#include <gtest/gtest.h>

#include "encoders/fileextension.h"

namespace sonvale {
namespace {

TEST(FileExtension, IsTheLastComponentsSuffixAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"/music/song.WAV", ".WAV"},
      {"song.tar.gz", ".gz"},
      {"/music.d/song", ""},
      {"song", ""},
      {"/a/b.", "."},
      {"", ""},
  };
  for (const auto& [name, extension] : cases) EXPECT_EQ(FileExtension(name), extension) << name;
}

}  // namespace
}  // namespace sonvale
