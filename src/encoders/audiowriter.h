// TAudioWriter: the base of every output format writer.
//
// A writer lives for one save. It is created for the user's file name, asked to Open (which may ask the user
// for its options through the callbacks), fed interleaved 32-bit float blocks by Write, and completes its
// file in Finish, which reports every failure. Destroying a writer that was not finished only frees it: the
// file is left incomplete, for the save to delete. Writers never see the document: the save hands them the
// wave format record, the document's settings block and the samples.
//
// The file is written to OutputPath(), which is FinalName() unless the save chooses a temporary path first
// (so that an existing file is replaced only by a complete new one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/waveformat.h"

namespace sonvale {

// The options a writer chose in its settings dialog, kept by the document between saves. Empty = none yet.
// Most layouts start with the sample rate and the channel count they were made for (two little-endian int32);
// MP3's configuration record and WMA's format entry keep them where their formats put them.
using TSettingsBlock = std::vector<uint8_t>;

class TAudioWriter;

// What a writer may ask of the front end while it opens.
class TWriterCallbacks {
 public:
  virtual ~TWriterCallbacks() = default;
  // Shows the writer's settings dialog (the writer has filled its choices); false when the user cancels.
  virtual bool AskOptions(TAudioWriter& writer) = 0;
  // Shows an open-failure message in an error box.
  virtual void ShowOpenError(const std::string& message) = 0;
};

class TAudioWriter {
 public:
  explicit TAudioWriter(std::string fileName) : fileName_(std::move(fileName)) {}
  virtual ~TAudioWriter() = default;
  TAudioWriter(const TAudioWriter&) = delete;
  TAudioWriter& operator=(const TAudioWriter&) = delete;

  // Reuses the settings block when it was made for the format, otherwise asks for options and stores a new
  // block; then opens the encoder and the output. Returns false when the user cancelled or the output could
  // not be opened (the failure has been shown through the callbacks). User-interface thread.
  bool Open(const TWaveFormatEx& format, TSettingsBlock& settings, TWriterCallbacks& callbacks);

  // Encodes `bytes` bytes of interleaved floats (at most 4096 frames). Throws std::runtime_error with the
  // problem's text on failure, and when the writer is not open (Open failed, or a Write or Finish failed
  // before): a writer never hands its encoder anything after a failure. Save worker thread.
  int Write(const void* samples, int64_t bytes);
  // Completes the file: the encoder's last frames, the trailer, the header fields that needed the length, and
  // the close. Throws std::runtime_error when any of it failed or the writer is not open; the file is then
  // damaged and must not replace anything. A writer finished without any samples writes a valid empty file
  // of its format, or refuses with EmptyFileProblem() where the format has none. Save worker thread.
  void Finish();
  // Whether Finish completed the file.
  bool Finished() const { return state_ == TState::kFinished; }
  // Why the format cannot hold a file without samples (Finish then refuses with this text); empty when it
  // can. Any thread.
  virtual std::string EmptyFileProblem() const { return {}; }

  // The name the file gets: the user's name with the writer's extension rule applied.
  virtual std::string FinalName() const { return fileName_; }
  const std::string& FileName() const { return fileName_; }

  std::string OutputPath() const { return outputPath_.empty() ? FinalName() : outputPath_; }
  void SetOutputPath(std::string path) { outputPath_ = std::move(path); }

 protected:
  // ---- the steps of Open that each format fills in ----
  // Fills the dialog's choices for the format; false (after showing why) when the format offers none.
  virtual bool PrepareChoices(const TWaveFormatEx& /*format*/, TWriterCallbacks& /*callbacks*/) {
    return true;
  }
  // Whether a stored block can be used for this format without asking; by default a block of at least
  // SettingsSize() bytes that starts with the format's rate and channels.
  virtual bool SettingsFit(const TSettingsBlock& settings, const TWaveFormatEx& format) const;
  virtual size_t SettingsSize() const = 0;
  // The block for the choices the dialog holds now; empty when they are incomplete.
  virtual TSettingsBlock MakeSettings(const TWaveFormatEx& format) = 0;
  // Opens the encoder and OutputPath() with the settings; throws std::runtime_error on failure.
  virtual void OpenOutput(const TSettingsBlock& settings) = 0;
  // The message shown when OpenOutput failed with `error`.
  virtual std::string OpenFailure(const std::string& error) const = 0;
  // Write's work: encode the block (the base has checked that the writer is open).
  virtual int WriteSamples(const void* samples, int64_t bytes) = 0;
  // Finish's work: complete and close the file, throwing on any failure.
  virtual void FinishOutput() = 0;
  // Sample bytes handed to Write so far.
  int64_t BytesWritten() const { return bytesWritten_; }

  // Settings blocks begin with (rate, channels); true when `settings` was made for this format.
  static bool SettingsMatch(const TSettingsBlock& settings, const TWaveFormatEx& format);
  static int32_t SettingsField(const TSettingsBlock& settings, size_t index);
  static void PutSettingsField(TSettingsBlock& settings, size_t index, int32_t value);

 private:
  enum class TState { kNew, kOpen, kFinished, kFailed };
  void RequireOpen() const;

  std::string fileName_;
  std::string outputPath_;
  TState state_ = TState::kNew;
  int64_t bytesWritten_ = 0;
};

// The name with its extension replaced by `extension` (with the dot), unless it already has that extension in
// any letter case: on a case-sensitive file system "Song.WAV" must stay "Song.WAV", not become a second file.
std::string WithExtension(const std::string& name, const std::string& extension);

}  // namespace sonvale
