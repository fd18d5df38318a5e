// The player's callback cost: ten seconds of 48 kHz stereo through a private sound server, with a counter
// around the callback, the underflows the sound library reported, and the ring's own underruns (silence
// inserted because refills came late).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>

#include "benchhost.h"
#include "benchtable.h"
#include "audio/player.h"
#include "engine/queuedhost.h"
#include "soundserver.h"
#include "engine/tempfiles.h"
#include "engine/wavfile.h"

using namespace sonvale;
using namespace sonvale::bench;

int main() {
  testing::TSoundServer server;
  std::string folder = (std::filesystem::temp_directory_path() / "sonvale-bench-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the string's own buffer; if it fails, the program
  // exits with 1.
  if (mkdtemp(folder.data()) == nullptr) return 1;
  SetTempFolder(folder);
  {
    TBenchHost host;
    TEncManager encoders;
    Twavefile document(host, encoders);
    document.NewEmpty("tone.wav", 48000, 2);
    // 480000 frames; with blocks of 4800 frames this divides into exactly 100 blocks, so no block
    // is partial.
    const int64_t frames = 48000 * 10;
    TSourceRef source = TSampleSource::CreateFile(2);
    std::vector<float> block(2 * 4800);
    for (int64_t at = 0; at < frames; at += 4800) {
      for (int i = 0; i < 4800; ++i) {
        // The absolute frame index at + i keeps the sine's phase continuous across blocks, and
        // both channels carry the same sample.
        block[2 * i] = block[2 * i + 1] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * (at + i) / 48000));
      }
      source->Append(block.data(), 4800);
    }
    auto store = std::make_unique<TLargeFile>(2, 48000);
    store->AppendSourceToAll(source);
    store->UpdateLength();
    document.NewFromStore("playback.wav", std::move(store));

    TPlayer player(-1, host);
    player.SetVolume(VolumeFromBar(5000));  // not full level, so the callback scales every sample
    TWaveFormatEx format;
    FloatWaveFormat(48000, 2, 32, format);
    player.Prepare(document, format, 0, frames, false);
    player.Play();
    const auto start = std::chrono::steady_clock::now();
    while (player.PlayingNow()) host.ProcessOne(10);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The callback time as a percentage of the wall time; for example, 0.1 s of callback over 10 s
    // gives 1 %. A missing buffer gives -1, which fails the share >= 0 check.
    const double share = player.Buffer() ? player.Buffer()->CallbackNanoseconds() / 1e9 / seconds * 100 : -1;
    const int64_t underflows = player.Buffer() ? player.Buffer()->Underflows() : -1;
    const int64_t underruns = player.Underruns();
    Row("player callback, 10 s of 48 kHz stereo on the test sink", Format("%.3f %% of a core", share),
        Format("%.1f s played", seconds),
        std::to_string(underflows) + " underflows, " + std::to_string(underruns) + " ring underruns",
        "< 2 %, no underruns", share >= 0 && share < 2.0 && underflows == 0 && underruns == 0);
  }
  // The temp folder is cleared before the folder itself is deleted.
  SetTempFolder("");
  std::filesystem::remove_all(folder);
  return 0;
}
