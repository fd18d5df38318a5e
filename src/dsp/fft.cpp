// TFFT: FFTW3f plans for the forward real transform.
#include "dsp/fft.h"

#include <fftw3.h>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace sonvale {
namespace {

// The lock is a function-local static, so it is created on first use and shared by every TFFT.
std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

TFFT::TFFT(int n) : n_(n) {
  std::lock_guard lock(PlannerLock());
  // The two extra floats hold bin N/2, which the in-place real transform writes; FFTW_ESTIMATE
  // plans without running trial transforms over the buffer.
  buffer_ = fftwf_alloc_real(static_cast<size_t>(n) + 2);
  plan_ = fftwf_plan_dft_r2c_1d(n, buffer_, reinterpret_cast<fftwf_complex*>(buffer_), FFTW_ESTIMATE);
  if (buffer_ == nullptr || plan_ == nullptr) throw std::runtime_error("The FFT could not be prepared");
}

TFFT::~TFFT() {
  std::lock_guard lock(PlannerLock());
  fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
  fftwf_free(buffer_);
}

void TFFT::Process(float* data) {
  // Only N floats are copied back, so for N = 8 the 10-float result keeps bins 0..3 and drops bin
  // 4.
  std::memcpy(buffer_, data, static_cast<size_t>(n_) * sizeof(float));
  fftwf_execute(static_cast<fftwf_plan>(plan_));
  std::memcpy(data, buffer_, static_cast<size_t>(n_) * sizeof(float));
}

}  // namespace sonvale
