// Twavefile: saving the document or a range of it (operation 3).
//
// A save never destroys an existing file before the new one is complete: the writer fills a temporary file in
// the target's folder, which replaces the target only when the writer has finished without a failure and the
// data is on the disk. A cancelled or failed save removes only its temporary file. Saving through a symbolic
// link replaces the file the link points to and keeps the link; the new file takes the old one's owner,
// group and permissions where the system allows it. A hard link to the old file keeps the old contents: the
// new file is a new inode, as replacing by rename must be.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "encoders/fileextension.h"
#include "encoders/outputfile.h"
#include "engine/documentlimits.h"
#include "engine/engineerrors.h"
#include "engine/fileproblem.h"
#include "engine/markerfile.h"
#include "engine/savetemps.h"
#include "engine/wavfile.h"
#include "tags/tagwriter.h"

namespace sonvale {
namespace {

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
}

std::string BaseNameOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The file a save of `name` must replace: `name` itself, or the end of the chain of symbolic links it starts
// (which need not exist yet). Throws std::runtime_error for a loop.
std::string ResolveLinks(std::string name) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {};
    if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(name.c_str(), target.data(), target.size());
    if (length < 0) return name;
    target.resize(static_cast<size_t>(length));
    name = target.front() == '/' ? target : FolderOf(name) + "/" + target;
  }
  throw std::runtime_error("Could not save " + name + ": " + std::strerror(ELOOP));
}

// A new empty file beside `finalName`, with the owner, group and permissions the final file should have:
// those of the file it replaces, or the usual ones for a new file. The owner is kept only where the system
// allows it (another user's file saved by root); the group where the user belongs to it. Throws
// std::runtime_error when the folder refuses the file.
std::string CreateSiblingTempFile(const std::string& finalName) {
  std::string path = finalName + ".~svXXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    throw std::runtime_error("Could not create a file in " + FolderOf(finalName) + ": " +
                             std::strerror(errno));
  }
  struct stat existing {};
  mode_t mode;
  if (stat(finalName.c_str(), &existing) == 0) {
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);  // after the owner: changing it may clear the set-id bits
  close(fd);
  return path;
}

// Makes sure the data of `path` (a file, or a folder's entries) is on the disk; throws when it is not.
void SyncToDisk(const std::string& path, bool folder) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) ThrowWriteFailure(errno);
  // Some file systems cannot sync a folder and say so with EINVAL; nothing is lost there.
  const bool synced = fsync(fd) == 0 || (folder && errno == EINVAL);
  const int error = errno;
  close(fd);
  if (!synced) ThrowWriteFailure(error);
}

}  // namespace

bool Twavefile::Save() {
  op_.range.start = 0;
  op_.range.end = Length;
  return StartSave(FileName, /*rangeSave=*/false);
}

bool Twavefile::SaveAs(const std::string& fileName) {
  TSettingsBlock kept = std::move(encoderSettings_);
  encoderSettings_.clear();
  const std::string previousName = FileName;
  FileName = fileName;
  const bool started = Save();
  // The save runs to its end inside Save. One that failed or was cancelled wrote no file under the new name,
  // so the document keeps the name and options it had: a later Save goes where the audio came from.
  if (!started || !Saved) {
    encoderSettings_ = std::move(kept);
    FileName = previousName;
  }
  return started;
}

bool Twavefile::SaveRange(const std::string& fileName, TFrameRange range, const TMetadata* metadata,
                          TSettingsBlock* settings, const TMarkerList* markers) {
  TSettingsBlock kept = std::move(encoderSettings_);
  encoderSettings_.clear();
  if (settings != nullptr) encoderSettings_ = *settings;
  op_.range = range;
  rangeMetadata_ = metadata;
  rangeMarkers_ = markers;
  rangeSaved_ = false;
  const bool started = StartSave(fileName, /*rangeSave=*/true);
  rangeMetadata_ = nullptr;
  rangeMarkers_ = nullptr;
  if (settings != nullptr && !encoderSettings_.empty()) *settings = encoderSettings_;
  encoderSettings_ = std::move(kept);
  return started;
}

bool Twavefile::StartSave(const std::string& saveName, bool rangeSave) {
  rangeSave_ = rangeSave;
  // Writing a part of the document to another file does not save the document itself.
  if (!rangeSave) Saved = false;
  const std::string extension = FileExtension(saveName);
  static constexpr int32_t kOpusRates[] = {8000, 12000, 16000, 24000, 48000};
  if (strcasecmp(extension.c_str(), ".opus") == 0 &&
      std::find(std::begin(kOpusRates), std::end(kOpusRates), SampleRate) == std::end(kOpusRates)) {
    host_.ShowMessage(
        TMessageKind::Warning, "Warning",
        "Current sampling rate not supported by OPUS encoder (allowed only 8000, 12000, 16000, 24000 "
        "and 48000Hz). Please convert the format before saving or select another codec.");
    return false;
  }
  // Codec libraries size their buffers and tables by the rate: a rate the engine would never have opened
  // (a damaged header) is refused before any of them sees it.
  if (!SampleRateInRange(SampleRate)) {
    host_.ShowMessage(TMessageKind::Error, "Error",
                      "Can not save at a sampling rate of " + std::to_string(SampleRate) + " Hz (allowed " +
                          std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz).");
    return false;
  }
  TWaveFormatEx format;
  FloatWaveFormat(static_cast<uint32_t>(SampleRate), Channels, 32, format);
  writer_ = encoders_.CreateWriter(saveName);
  if (!writer_) return false;
  if (op_.range.end <= op_.range.start && !writer_->EmptyFileProblem().empty()) {
    host_.ShowMessage(TMessageKind::Warning, "Warning", writer_->EmptyFileProblem());
    writer_.reset();
    return false;
  }

  try {
    saveFinalName_ = ResolveLinks(writer_->FinalName());
    writer_->SetOutputPath(CreateSiblingTempFile(saveFinalName_));
  } catch (const std::exception& e) {
    host_.ShowMessage(TMessageKind::Error, "Error", e.what());
    writer_.reset();
    return false;
  }
  // Until the file is renamed or removed, a kill would leave it beside the target: the next start removes it.
  saveRecord_ = std::make_unique<TSaveTempRecord>(writer_->OutputPath());
  if (!writer_->Open(format, encoderSettings_, *this)) {
    unlink(writer_->OutputPath().c_str());
    saveRecord_.reset();
    writer_.reset();
    return false;
  }
  // The tags are decided now, on this thread: the worker only writes them.
  TMetadata saved = MetadataForSaving(rangeMetadata_ != nullptr ? *rangeMetadata_ : *metadata_, audioAltered_);
  op_.metadata = saved.Empty() || !CanWriteMetadata(extension)
                     ? nullptr
                     : std::make_shared<const TMetadata>(std::move(saved));
  op_.metadataFormat = extension;
  TMarkerList markers = !rangeSave                ? *markers_
                        : rangeMarkers_ != nullptr ? *rangeMarkers_
                                                   : Cropped(*markers_, op_.range.start, op_.range.end, Length);
  WarnOfMarkerLoss(markers, extension);
  op_.markers = MarkerSupport(extension) == TMarkerSupport::None || markers.Empty()
                    ? nullptr
                    : std::make_shared<const TMarkerList>(std::move(markers));
  op_.caption = "Saving Audio File: " + BaseNameOf(FileName);
  op_.code = kOpSave;
  RunOperation();
  return true;
}

void Twavefile::SaveWorker(CThread& thread) {
  const std::string temporary = writer_->OutputPath();
  // Goes when this returns, after the temporary file has been renamed or removed.
  const std::unique_ptr<TSaveTempRecord> record = std::move(saveRecord_);
  bool completed = false;
  try {
    std::vector<float> buffer(static_cast<size_t>(kBlockFrames) * Channels);
    const int64_t total = op_.range.end - op_.range.start;
    TStoreReader reader(*store_);
    reader.SetRange(total, op_.range.start);
    reader.Seek(TSeekOrigin::RangeStart, 0);
    TPassProgress progress{0, total};
    completed = ReadBlocks(thread, reader, kAllChannels, false, buffer, progress,
                           [&](const float* block, int64_t frames) {
                             writer_->Write(block, frames * 4 * Channels);
                             return true;
                           });
    if (completed) {
      writer_->Finish();
      writer_.reset();
      WriteSaveMetadata(temporary);
      SyncToDisk(temporary, /*folder=*/false);
      if (std::rename(temporary.c_str(), saveFinalName_.c_str()) != 0) {
        completed = false;
        throw EFileProblem(
            FileProblemText("Could not replace the file.", saveFinalName_, std::strerror(errno)));
      }
      SyncToDisk(FolderOf(saveFinalName_), /*folder=*/true);
    }
    writer_.reset();
  } catch (const EAbort&) {
    Abandon(temporary);
    throw;
  } catch (const EFileProblem&) {
    Abandon(temporary);
    throw;
  } catch (const std::exception& e) {
    Abandon(temporary);
    // The writers' and the disk's texts say what failed; the person also needs to know which file.
    throw EFileProblem(FileProblemText(e.what(), saveFinalName_, ""));
  } catch (...) {
    Abandon(temporary);
    throw;
  }
  if (!completed) unlink(temporary.c_str());
  PostProgress(0);
}

void Twavefile::Abandon(const std::string& temporary) {
  writer_.reset();
  unlink(temporary.c_str());
  PostProgress(0);
}

void Twavefile::WriteSaveMetadata(const std::string& temporary) const {
  if (op_.markers) {
    try {
      WriteFileMarkers(temporary, op_.metadataFormat, *op_.markers, SampleRate);
    } catch (const std::exception& e) {
      throw EFileProblem(FileProblemText("Could not write the markers into " + saveFinalName_ + ".",
                                         saveFinalName_, e.what()));
    }
  }
  if (!op_.metadata) return;
  try {
    WriteMetadata(temporary, op_.metadataFormat, *op_.metadata);
  } catch (const std::exception& e) {
    throw EFileProblem(
        FileProblemText("Could not write the tags into " + saveFinalName_ + ".", saveFinalName_, e.what()));
  }
}

void Twavefile::WarnOfMarkerLoss(const TMarkerList& markers, const std::string& extension) {
  if (markers.Empty()) return;
  switch (MarkerSupport(extension)) {
    case TMarkerSupport::None:
      host_.ShowNotice("This file format cannot hold markers or regions: the saved file has none of them.");
      break;
    case TMarkerSupport::Starts:
      if (markers.HasRegions()) {
        host_.ShowNotice(
            "This file format keeps only where each region starts: the regions are saved as markers.");
      }
      break;
    case TMarkerSupport::Full:
      break;
  }
}

}  // namespace sonvale
