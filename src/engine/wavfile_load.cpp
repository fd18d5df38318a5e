// Twavefile: opening a file (operation 2).
#include <cstring>

#include "engineerrors.h"
#include "wavfile.h"

namespace sonvale {

void Twavefile::LoadFile(const std::string& fileName) {
  if (Busy) return;
  // The user's file is only read: its permissions and attributes stay as they are.
  FileName = fileName;
  Caption = "Loading Audio File...";
  OperationCode = kOpLoad;
  RunOperation();
}

void Twavefile::LoadWorker(CThread& thread) {
  TDecoder decoder(FileName);
  std::string error = decoder.ErrorText();
  bool ok = decoder.Ok();
  const int channels = decoder.Channels();
  TSourceRef source;
  std::unique_ptr<TFilter> overview;
  if (ok) {
    // The overview grows with what is decoded: a header's length is only a claim, and a damaged or hostile
    // file can claim any length at all.
    overview = std::make_unique<TFilter>(channels);
    try {
      source = TSampleSource::CreateFile(channels);
      decoder.StartDecoding();
      while (decoder.IsActive()) {
        if (thread.Terminated()) {
          Canceled = true;
          error = "Canceled by user";
          ok = false;
          break;
        }
        const float* samples = nullptr;
        int64_t count = 0;
        PostProgress(decoder.Decode(samples, count));
        if (count == 0) continue;
        overview->Feed(samples, count);
        source->Append(samples, count / channels);
      }
    } catch (const EDiskWrite& e) {
      error = e.SystemError() != 0 ? std::strerror(e.SystemError()) : e.what();
      ok = false;
    } catch (const std::exception& e) {
      error = e.what();
      ok = false;
    }
  }
  PostProgress(0);

  if (!ok) {
    if (!Canceled) {
      host_.PostToUi(
          [this, error] { host_.ShowMessage(TMessageKind::Warning, "File Loading Error!", error); });
    }
    LoadFailed = true;
    source.reset();  // deletes the partial temporary file
    thread.ReturnValue = 0;
    return;
  }

  Tags = decoder.Tags();
  Bits = decoder.Bits();
  Store = std::make_unique<TLargeFile>(channels, decoder.SampleRate());
  if (source->Length() > 0) Store->AppendSourceToAll(source);
  source.reset();
  Store->UpdateLength();
  SyncFormat(*Store);
  overview->Finish();
  Overview = std::move(overview);
  if (Length > 0) {
    Overview->GetPeaks(ChannelPeaks, Peak, PeakDb);
  } else {
    ChannelPeaks[0] = ChannelPeaks[1] = Peak = 0.0f;
    PeakDb = -90.0;
  }
  FChannelMask = kAllChannels;

  // The file opened, but the user should know that what they see is not all the file held.
  const std::string damage = decoder.DamageText();
  if (!damage.empty()) {
    host_.PostToUi([this, damage] { host_.ShowMessage(TMessageKind::Warning, "Warning", damage); });
  }
}

}  // namespace sonvale
