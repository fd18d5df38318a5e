// Level conversions between linear amplitude, dB and power.
#include "engine/decibels.h"

#include <cmath>

namespace sonvale {

long double LinearToDb(float x) {
  return x > 0.0f ? 20.0L * std::log10(static_cast<long double>(x)) : -90.0L;
}

float DbToPower(long double d) {
  return static_cast<float>(std::pow(10.0L, d / 10.0L));
}

}  // namespace sonvale
