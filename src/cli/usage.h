// The exit statuses of sonvale-cli, and the exception for a mistake in its command line.
#pragma once

#include <stdexcept>

namespace sonvale::cli {

inline constexpr int kOk = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

// A mistake in the command line: reported with a hint to --help, exit status 2.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sonvale::cli
