// Test support: documents with known content, run by a TTestHost in a private temporary folder.
#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "storefixture.h"
#include "testhost.h"
#include "wavfile.h"

namespace sonvale::testing {

class DocumentTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    encoders_.RegisterWriters();
  }

  // A ready document holding `interleaved` (frames * channels floats) in one source, with its overview.
  std::unique_ptr<Twavefile> MakeDocument(const std::vector<float>& interleaved, uint16_t channels,
                                          int32_t rate = 44100) {
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    auto store = std::make_unique<TLargeFile>(channels, rate);
    if (!interleaved.empty()) store->AppendSourceToAll(MakeSource(interleaved, channels));
    store->UpdateLength();
    auto overview = std::make_unique<TFilter>(channels);
    overview->Feed(interleaved.data(), static_cast<int64_t>(interleaved.size()));
    overview->Finish();
    document->NewFromStore(folder_ + "/untitled.wav", std::move(store), std::move(overview));
    return document;
  }

  TTestHost host_;
  TEncManager encoders_;
};

}  // namespace sonvale::testing
