// TFFT: a forward real FFT of N samples over FFTW3f, returning bins 0 .. N/2 - 1 as (real, imaginary) pairs
// in the first N floats of the buffer it was given.
#pragma once

#include <cstdint>

namespace sonvale {

class TFFT {
 public:
  // N a power of two from 4. Plans are made under a lock: FFTW's planner is not thread-safe.
  explicit TFFT(int n);
  ~TFFT();
  TFFT(const TFFT&) = delete;
  TFFT& operator=(const TFFT&) = delete;

  int Size() const { return n_; }
  // Transforms data[0..N) in place.
  void Process(float* data);

 private:
  int n_;
  float* buffer_;  // N + 2 floats: an in-place real transform needs room for bin N/2
  void* plan_;
};

}  // namespace sonvale
