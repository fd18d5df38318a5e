// Twavefile: opening a file (operation 2).
#include <cstring>
#include <optional>

#include "engine/engineerrors.h"
#include "tags/tagreader.h"
#include "engine/wavfile.h"

#include "engine/markerfile.h"

namespace sonvale {

void Twavefile::LoadFile(const std::string& fileName) {
  if (Busy) return;
  // The user's file is only read: its permissions and attributes stay as they are.
  FileName = fileName;
  op_.caption = "Loading Audio File...";
  op_.code = kOpLoad;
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
    source.reset();  // deletes the partial temporary file
    thread.ReturnValue = 0;
    return;
  }

  outcome_.tags = decoder.Tags();
  std::optional<TMetadata> metadata = ReadMetadata(FileName);
  // FFmpeg reads some tags the tag library does not (AIFF's text chunks, an ID3v2 tag in front of a format
  // that has its own): what the document shows of them must also be what it saves.
  outcome_.metadata = metadata ? MergeMetadata(std::move(*metadata), decoder.Metadata()) : decoder.Metadata();
  outcome_.markers = WithinLength(ReadFileMarkers(FileName, decoder.SampleRate()), source->Length());
  outcome_.bits = decoder.Bits();
  if (decoder.Downmixing()) outcome_.sourceChannels = decoder.SourceChannels();
  auto store = std::make_unique<TLargeFile>(channels, decoder.SampleRate());
  if (source->Length() > 0) store->AppendSourceToAll(source);
  source.reset();
  overview->Finish();
  FinishVersion(std::move(store), std::move(overview));
  // The file opened, but the user should know that what they see is not all the file held.
  std::string warning = decoder.DamageText();
  if (decoder.Downmixing()) {
    // Until a document can hold more than two channels, a save would silently lose the others.
    const std::string mixdown =
        "The file has " + std::to_string(decoder.SourceChannels()) +
        " channels and was mixed down to stereo; saving it keeps only the stereo mix.";
    warning = warning.empty() ? mixdown : mixdown + " " + warning;
  }
  outcome_.loadWarning = std::move(warning);
}

}  // namespace sonvale
