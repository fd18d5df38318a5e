// What the fuzz targets share: a private scratch folder for inputs that must be files, and a check that
// stops the run (so the driver keeps the input) when a reader breaks one of its promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

namespace sonvale::fuzz {

// A folder of this process's own under $TMPDIR (else /tmp), removed with everything in it when the
// process ends normally.
class TFuzzFolder {
 public:
  TFuzzFolder();
  ~TFuzzFolder();
  TFuzzFolder(const TFuzzFolder&) = delete;
  TFuzzFolder& operator=(const TFuzzFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Writes the bytes to `name` in the folder, replacing it; returns the file's full path. Aborts when the
  // file cannot be written (a fuzz run on a full disk proves nothing).
  std::string Write(const std::string& name, const uint8_t* data, size_t size) const;

 private:
  std::string path_;
};

}  // namespace sonvale::fuzz
