// The decoder on arbitrary bytes: whatever a file holds, opening it either fails with a message or gives a
// document's format, and decoding hands out whole frames of finite samples until the end, a read error or
// the frame limit.
#include <cmath>
#include <stdexcept>

#include "engine/decoder.h"
#include "fuzzsupport.h"

using namespace sonvale;

namespace {
// Enough for every seed to decode to its end; a header that claims more is cut off here.
constexpr int64_t kMaxFrames = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::TFuzzFolder folder;
  const std::string file = folder.Write("input", data, size);
  TDecoderOptions options;
  options.maxFrames = kMaxFrames;
  TDecoder decoder(file, options);
  if (!decoder.Ok()) {
    FUZZ_CHECK(!decoder.ErrorText().empty());
    return 0;
  }
  const int channels = decoder.Channels();
  FUZZ_CHECK(channels == 1 || channels == 2);
  FUZZ_CHECK(decoder.SampleRate() > 0);
  FUZZ_CHECK(decoder.Bits() >= 1 && decoder.Bits() <= 32);

  decoder.StartDecoding();
  int64_t frames = 0;
  try {
    while (decoder.IsActive()) {
      const float* buffer = nullptr;
      int64_t samples = 0;
      const int progress = decoder.Decode(buffer, samples);
      FUZZ_CHECK(progress >= 0 && progress <= 1000);
      if (samples == 0) break;
      FUZZ_CHECK(samples > 0 && samples % channels == 0 && samples <= TDecoder::kBlockFrames * channels);
      for (int64_t i = 0; i < samples; ++i) FUZZ_CHECK(std::isfinite(buffer[i]));
      frames += samples / channels;
      FUZZ_CHECK(frames <= kMaxFrames);
    }
  } catch (const std::runtime_error& error) {
    FUZZ_CHECK(*error.what() != '\0');
  }
  (void)decoder.DamageText();
  FUZZ_CHECK(decoder.LostFrames() >= 0 && decoder.NonFiniteSamples() >= 0);
  return 0;
}
