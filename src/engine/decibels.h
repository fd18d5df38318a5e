// Level conversions. Pure functions: any thread.
#pragma once

namespace sonvale {

// 20 * log10(x) for x > 0, else exactly -90: the floor every level display uses for silence.
long double LinearToDb(float x);

// The power ratio 10^(d / 10), in single precision (energies, not amplitudes).
float DbToPower(long double d);

}  // namespace sonvale
