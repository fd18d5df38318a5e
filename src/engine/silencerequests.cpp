// The checks of the insert-silence, split and trim-silence dialogs.
#include "engine/silencerequests.h"

#include "engine/utime.h"

namespace sonvale {

std::string InsertSilenceProblem(const TInsertSilenceRequest& request) {
  // Only the field of the chosen unit is checked, and only a value that converts to 0 is refused,
  // e.g. "00:00:00.000".
  if (request.useTime) {
    return TimeTextToMs(request.timeText) != 0
               ? ""
               : "The duration of silence must be greater than 0 milliseconds.";
  }
  return TextToInt(request.samplesText) != 0 ? "" : "The duration of silence must be greater than 0 samples.";
}

std::string SplitProblem(const TSplitRequest& request) {
  if (request.mode == TSplitRequest::TMode::Time) {
    return TimeTextToMs(request.timeText) != 0 ? ""
                                               : "The section length must be greater than 0 milliseconds.";
  }
  return TextToInt(request.samplesText) != 0 ? "" : "The section length must be greater than 0 samples.";
}

std::string TrimSilenceProblem(const TTrimSilenceRequest& request) {
  // The keep time is converted first, so a malformed text throws EConvertError before the mode is
  // looked at. The threshold is not checked.
  if (TimeTextToMs(request.keepText) < 0) return "The Silence to Keep value must be positive.";
  if (request.mode == TTrimMode::None) return "Please select Trim mode: Leading, Trailing or Both.";
  return {};
}

}  // namespace sonvale
