// FFmpeg's error texts.
#include "encoders/ffmpegsupport.h"

namespace sonvale {

std::string FFmpegErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace sonvale
