// Sample sources: file and silence sources, appends, pread reads and the reference count.
#include "engine/samplesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <system_error>
#include <type_traits>

#include "engine/engineerrors.h"
#include "engine/sourcefiles.h"
#include "engine/tempfiles.h"

namespace sonvale {

// Private: only the factories build sources, and each hands the new one to a TSourceRef whose
// constructor counts the first reference.
TSampleSource::TSampleSource(TSourceKind kind, int32_t stride, std::string fileName, int64_t length)
    : kind_(kind), stride_(stride), fileName_(std::move(fileName)), length_(length) {}

TSampleSource::~TSampleSource() {
  // The cached descriptor is closed before the file is unlinked. A source AdoptFile drops on
  // failure still has an empty fileName_, so the adopted file survives.
  TSourceFiles::Forget(this);
  if (!fileName_.empty()) unlink(fileName_.c_str());
}

template <typename TError>
TSourceFiles::TLease TSampleSource::OpenFile() const {
  try {
    return TSourceFiles::Open(this, fileName_);
  } catch (const std::system_error& e) {
    // EDiskWrite is built from an error number elsewhere in this file, so it takes this branch.
    if constexpr (std::is_constructible_v<TError, int>) {
      throw TError(e.code().value());
    } else {
      throw TError();
    }
  }
}

TSourceRef TSampleSource::CreateFile(int32_t stride) {
  return AdoptFile(TempFileName(), stride);
}

TSourceRef TSampleSource::AdoptFile(const std::string& path, int32_t stride) {
  // Until the handle exists the source does not own the file: a failure here leaves it where it is.
  std::unique_ptr<TSampleSource> source(new TSampleSource(TSourceKind::File, stride, {}, 0));
  struct stat st {};
  {
    // The lease is taken under this source as owner, so the descriptor stays cached for its later
    // reads and writes. The lease ends with the block, before ownership is taken.
    const TSourceFiles::TLease file = TSourceFiles::Open(source.get(), path);
    if (fstat(file.Fd(), &st) != 0) {
      const int err = errno;
      throw std::system_error(err, std::generic_category(), "can not open " + path);
    }
  }
  source->fileName_ = path;
  // A trailing partial frame is ignored: 1000 bytes at stride 2 give 1000 / 8 = 125 frames.
  source->length_.store(static_cast<int64_t>(st.st_size) / (stride * 4), std::memory_order_release);
  return TSourceRef(source.release());
}

TSourceRef TSampleSource::CreateSilence(int64_t length) {
  std::unique_ptr<TSampleSource> source(new TSampleSource(TSourceKind::Silence, 1, {}, length));
  return TSourceRef(source.release());
}

void TSampleSource::Append(const float* samples, int64_t frames) {
  // Silence sources and empty appends are ignored without error.
  if (kind_ != TSourceKind::File || frames <= 0) return;
  const auto* bytes = reinterpret_cast<const char*>(samples);
  size_t remaining = static_cast<size_t>(frames) * static_cast<size_t>(stride_) * 4;
  // Writing starts right after the last counted frame: at stride 2 with a length of 100, the
  // offset is 800 bytes.
  off_t offset = static_cast<off_t>(Length()) * stride_ * 4;
  const TSourceFiles::TLease file = OpenFile<EDiskWrite>();
  while (remaining > 0) {
    const ssize_t written = pwrite(file.Fd(), bytes, remaining, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw EDiskWrite(errno);
    // A write that takes no bytes is reported as a full disk.
    if (written == 0) throw EDiskWrite(ENOSPC);
    bytes += written;
    offset += written;
    remaining -= static_cast<size_t>(written);
  }
  // What was just written is not on the disk yet, whatever an earlier sync did.
  synced_.store(false, std::memory_order_release);
  // Length grows only after every byte is written, with release, so a reader that sees the new
  // Length never meets a half-written frame.
  length_.fetch_add(frames, std::memory_order_release);
}

void TSampleSource::SyncToDisk() {
  if (kind_ != TSourceKind::File || synced_.load(std::memory_order_acquire)) return;
  // Any descriptor of the file will do: the data written through others is the same file's.
  if (fdatasync(OpenFile<EDiskWrite>().Fd()) != 0) throw EDiskWrite(errno);
  // Set only after fdatasync succeeds, so a failed sync is tried again on the next call.
  synced_.store(true, std::memory_order_release);
}

int64_t TSampleSource::ReadFrames(float* dst, int64_t frame, int64_t frames) const {
  // A silence source has no file, so reading it throws.
  if (kind_ != TSourceKind::File) throw EReadTransaction();
  const size_t frameBytes = static_cast<size_t>(stride_) * 4;
  auto* bytes = reinterpret_cast<char*>(dst);
  size_t wanted = static_cast<size_t>(frames) * frameBytes;
  off_t offset = static_cast<off_t>(frame) * static_cast<off_t>(frameBytes);
  size_t got = 0;
  const TSourceFiles::TLease file = OpenFile<EReadTransaction>();
  while (got < wanted) {
    const ssize_t n = pread(file.Fd(), bytes + got, wanted - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadTransaction();
    if (n == 0) break;  // end of file: a short read
    got += static_cast<size_t>(n);
  }
  // Bytes of a partial last frame are not counted: 12 bytes at stride 2 give 1 frame.
  return static_cast<int64_t>(got / frameBytes);
}

void TSourceRef::Release() {
  // fetch_sub returns the old count, so 1 means this was the last handle. acq_rel makes every
  // other thread's use come before the delete.
  if (source_ != nullptr && source_->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // Deleted at the end of the block, which runs the destructor.
    std::unique_ptr<TSampleSource> last(source_);
  }
}

}  // namespace sonvale
