// TFloatExceptionMask: masks every floating-point exception for as long as it lives and then restores the
// mask that was in force before, so that audio arithmetic yields infinities and NaNs instead of trapping
// (a library that enables traps would otherwise turn a silent NaN into a crash of the editor).
#pragma once

#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace sonvale {

class TFloatExceptionMask {
 public:
  TFloatExceptionMask() : enabled_(fegetexcept()) {
    fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    csr_ = _mm_getcsr();
    _mm_setcsr(csr_ | kDenormalMask);  // the denormal-operand exception has no <cfenv> name
#endif
  }
  ~TFloatExceptionMask() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr((_mm_getcsr() & ~kDenormalMask) | (csr_ & kDenormalMask));
#endif
    if (enabled_ > 0) feenableexcept(enabled_);
  }
  TFloatExceptionMask(const TFloatExceptionMask&) = delete;
  TFloatExceptionMask& operator=(const TFloatExceptionMask&) = delete;

  // The exceptions that trapped before this mask was set.
  int PreviouslyEnabled() const { return enabled_; }

 private:
  int enabled_;
#if defined(__x86_64__) || defined(__i386__)
  static constexpr unsigned kDenormalMask = 0x0100;
  unsigned csr_ = 0;
#endif
};

}  // namespace sonvale
