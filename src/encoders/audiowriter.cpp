// TAudioWriter: opening with the stored or asked options, and the checks around every write and the finish.
#include "encoders/audiowriter.h"

#include <strings.h>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "encoders/fileextension.h"

namespace sonvale {

// Copies the 4 bytes at offset index*4 into the result. A block too short to hold that field gives
// 0; for example, index 1 needs at least 8 bytes.
int32_t TAudioWriter::SettingsField(const TSettingsBlock& settings, size_t index) {
  int32_t value = 0;
  if ((index + 1) * 4 <= settings.size()) std::memcpy(&value, settings.data() + index * 4, 4);
  return value;
}

// Grows the block with zero bytes when it is too short, so fields can be put in any order. Putting
// index 3 into an empty block makes it 16 bytes long, with fields 0 to 2 zero until they are put.
void TAudioWriter::PutSettingsField(TSettingsBlock& settings, size_t index, int32_t value) {
  if (settings.size() < (index + 1) * 4) settings.resize((index + 1) * 4, 0);
  std::memcpy(settings.data() + index * 4, &value, 4);
}

bool TAudioWriter::SettingsMatch(const TSettingsBlock& settings, const TWaveFormatEx& format) {
  // The size test means that both fields compared were really stored, not the 0 that SettingsField
  // returns for a short block.
  return settings.size() >= 8 && SettingsField(settings, 0) == static_cast<int32_t>(format.nSamplesPerSec) &&
         SettingsField(settings, 1) == static_cast<int32_t>(format.nChannels);
}

bool TAudioWriter::Open(const TWaveFormatEx& format, TSettingsBlock& settings, TWriterCallbacks& callbacks) {
  // When PrepareChoices returns false, the state stays kNew, so any later Write or Finish throws
  // from RequireOpen.
  if (!PrepareChoices(format, callbacks)) return false;
  // The caller's block is replaced only after the dialog was accepted and MakeSettings gave a
  // non-empty block. A cancel or incomplete choices leave the stored options as they were.
  if (!SettingsFit(settings, format)) {
    if (!callbacks.AskOptions(*this)) return false;
    TSettingsBlock chosen = MakeSettings(format);
    if (chosen.empty()) return false;
    settings = std::move(chosen);
  }
  try {
    OpenOutput(settings);
  } catch (const std::exception& e) {
    // A failed open is final: RequireOpen refuses every later Write and Finish.
    state_ = TState::kFailed;
    callbacks.ShowOpenError(OpenFailure(e.what()));
    return false;
  }
  state_ = TState::kOpen;
  return true;
}

void TAudioWriter::RequireOpen() const {
  if (state_ != TState::kOpen)
    throw std::runtime_error("The file " + FinalName() + " is not open for writing");
}

int TAudioWriter::Write(const void* samples, int64_t bytes) {
  RequireOpen();
  try {
    const int result = WriteSamples(samples, bytes);
    // The count grows only after WriteSamples returned. A throw leaves the count unchanged and
    // moves the writer to kFailed.
    bytesWritten_ += bytes;
    return result;
  } catch (...) {
    state_ = TState::kFailed;
    throw;
  }
}

void TAudioWriter::Finish() {
  RequireOpen();
  try {
    // When no bytes were written and the format has an EmptyFileProblem text, Finish throws that
    // text before FinishOutput touches the file.
    if (bytesWritten_ == 0 && !EmptyFileProblem().empty()) throw std::runtime_error(EmptyFileProblem());
    FinishOutput();
  } catch (...) {
    state_ = TState::kFailed;
    throw;
  }
  state_ = TState::kFinished;
}

bool TAudioWriter::SettingsFit(const TSettingsBlock& settings, const TWaveFormatEx& format) const {
  return settings.size() >= SettingsSize() && SettingsMatch(settings, format);
}

std::string WithExtension(const std::string& name, const std::string& extension) {
  const std::string current = FileExtension(name);
  // Returns the name unchanged when its extension equals the asked one in any letter case; for
  // example, "Song.WAV" with ".wav" stays "Song.WAV".
  if (!current.empty() && strcasecmp(current.c_str(), extension.c_str()) == 0) return name;
  // Otherwise cuts off the current extension, if any, and appends the new one: "a.mp3" with
  // ".flac" gives "a.flac", and "take" gives "take.flac".
  return name.substr(0, name.size() - current.size()) + extension;
}

}  // namespace sonvale
