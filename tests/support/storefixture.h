// Test support: a private temporary folder per test and helpers to make sample sources from known samples.
#pragma once

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/largefile.h"
#include "engine/samplesource.h"
#include "engine/tempfiles.h"

namespace sonvale::testing {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    SetTempFolder(folder_);
  }
  void TearDown() override {
    SetTempFolder("");
    std::filesystem::remove_all(folder_);
  }

  // Names of the files in the temporary folder.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().string());
    return names;
  }

  std::string folder_;
};

// A file source holding `interleaved` (frames * stride floats).
inline TSourceRef MakeSource(const std::vector<float>& interleaved, int32_t stride) {
  TSourceRef source = TSampleSource::CreateFile(stride);
  source->Append(interleaved.data(), static_cast<int64_t>(interleaved.size()) / stride);
  return source;
}

// frames * stride floats counting up from `first`, so every sample says where it came from.
inline std::vector<float> Ramp(int64_t frames, int32_t stride, float first) {
  std::vector<float> samples(static_cast<size_t>(frames * stride));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = first + static_cast<float>(i);
  return samples;
}

// Reads the whole store through ReadAt with every channel.
inline std::vector<float> ReadAll(const TLargeFile& store) {
  std::vector<float> out(static_cast<size_t>(store.Length() * store.Channels()));
  const int64_t got = store.ReadAt(kAllChannels, out.data(), store.Length(), 0);
  EXPECT_EQ(got, store.Length());
  return out;
}

}  // namespace sonvale::testing
