// Sample sources: file and silence sources, appends, pread reads and the reference count.
#include "samplesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <system_error>

#include "engineerrors.h"
#include "tempfiles.h"

namespace sonvale {
namespace {

int OpenReadWrite(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "can not open " + path);
  return fd;
}

}  // namespace

TSampleSource::TSampleSource(TSourceKind kind, int32_t stride, int fd, std::string fileName, int64_t length)
    : kind_(kind), stride_(stride), fd_(fd), fileName_(std::move(fileName)), length_(length) {}

TSampleSource::~TSampleSource() {
  if (fd_ >= 0) close(fd_);
  if (!fileName_.empty()) unlink(fileName_.c_str());
}

TSourceRef TSampleSource::CreateFile(int32_t stride) {
  return AdoptFile(TempFileName(), stride);
}

TSourceRef TSampleSource::AdoptFile(const std::string& path, int32_t stride) {
  const int fd = OpenReadWrite(path);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    throw std::system_error(err, std::generic_category(), "can not open " + path);
  }
  const int64_t frames = static_cast<int64_t>(st.st_size) / (stride * 4);
  std::unique_ptr<TSampleSource> source(new TSampleSource(TSourceKind::File, stride, fd, path, frames));
  return TSourceRef(source.release());
}

TSourceRef TSampleSource::CreateSilence(int64_t length) {
  std::unique_ptr<TSampleSource> source(new TSampleSource(TSourceKind::Silence, 1, -1, {}, length));
  return TSourceRef(source.release());
}

void TSampleSource::Append(const float* samples, int64_t frames) {
  if (kind_ != TSourceKind::File || frames <= 0) return;
  const auto* bytes = reinterpret_cast<const char*>(samples);
  size_t remaining = static_cast<size_t>(frames) * static_cast<size_t>(stride_) * 4;
  off_t offset = static_cast<off_t>(Length()) * stride_ * 4;
  while (remaining > 0) {
    const ssize_t written = pwrite(fd_, bytes, remaining, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw EDiskWrite(errno);
    if (written == 0) throw EDiskWrite(ENOSPC);
    bytes += written;
    offset += written;
    remaining -= static_cast<size_t>(written);
  }
  length_.fetch_add(frames, std::memory_order_release);
}

void TSampleSource::SyncToDisk() {
  if (kind_ != TSourceKind::File || synced_.load(std::memory_order_acquire)) return;
  if (fdatasync(fd_) != 0) throw EDiskWrite(errno);
  synced_.store(true, std::memory_order_release);
}

int64_t TSampleSource::ReadFrames(float* dst, int64_t frame, int64_t frames) const {
  if (kind_ != TSourceKind::File) throw EReadTransaction();
  const size_t frameBytes = static_cast<size_t>(stride_) * 4;
  auto* bytes = reinterpret_cast<char*>(dst);
  size_t wanted = static_cast<size_t>(frames) * frameBytes;
  off_t offset = static_cast<off_t>(frame) * static_cast<off_t>(frameBytes);
  size_t got = 0;
  while (got < wanted) {
    const ssize_t n = pread(fd_, bytes + got, wanted - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadTransaction();
    if (n == 0) break;  // end of file: a short read
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got / frameBytes);
}

void TSourceRef::Release() {
  if (source_ != nullptr && source_->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    std::unique_ptr<TSampleSource> last(source_);
  }
}

}  // namespace sonvale
