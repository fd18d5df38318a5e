// The answers of the insert-silence, split and trim-silence dialogs, and the checks their OK buttons make.
//
// A check returns the message to show (the dialog then stays open), or an empty text when the answer is
// acceptable. Time texts are "hh:mm:ss.zzz"; a malformed one raises EConvertError.
#pragma once

#include <cstdint>
#include <string>

#include "engine/textformat.h"  // TextToInt, EConvertError

namespace sonvale {

struct TInsertSilenceRequest {
  bool useTime = true;
  std::string timeText = "00:00:01.000";
  std::string samplesText = "1000";
};

struct TSplitRequest {
  enum class TMode { EqualParts, Time, Samples } mode = TMode::Time;
  std::string timeText = "00:01:00.000";
  std::string samplesText = "100000";
  std::string partsText = "2";
};

// Which ends of the range Trim Silence trims; None while the dialog has no choice.
enum class TTrimMode : int32_t { None = 0, Leading = 1, Trailing = 2, Both = 3 };

struct TTrimSilenceRequest {
  int thresholdPosition = -4000;  // hundredths of a dB, -9000..0
  std::string keepText = "00:00:00.100";
  TTrimMode mode = TTrimMode::Both;
};

std::string InsertSilenceProblem(const TInsertSilenceRequest& request);
std::string SplitProblem(const TSplitRequest& request);
std::string TrimSilenceProblem(const TTrimSilenceRequest& request);

}  // namespace sonvale
