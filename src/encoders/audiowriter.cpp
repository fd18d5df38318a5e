#include "audiowriter.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

namespace sonvale {

int32_t TAudioWriter::SettingsField(const TSettingsBlock& settings, size_t index) {
  int32_t value = 0;
  if ((index + 1) * 4 <= settings.size()) std::memcpy(&value, settings.data() + index * 4, 4);
  return value;
}

void TAudioWriter::PutSettingsField(TSettingsBlock& settings, size_t index, int32_t value) {
  if (settings.size() < (index + 1) * 4) settings.resize((index + 1) * 4, 0);
  std::memcpy(settings.data() + index * 4, &value, 4);
}

bool TAudioWriter::SettingsMatch(const TSettingsBlock& settings, const TWaveFormatEx& format) {
  return settings.size() >= 8 && SettingsField(settings, 0) == static_cast<int32_t>(format.nSamplesPerSec) &&
         SettingsField(settings, 1) == static_cast<int32_t>(format.nChannels);
}

bool TAudioWriter::Open(const TWaveFormatEx& format, TSettingsBlock& settings, TWriterCallbacks& callbacks) {
  if (!PrepareChoices(format, callbacks)) return false;
  if (!SettingsFit(settings, format)) {
    if (!callbacks.AskOptions(*this)) return false;
    TSettingsBlock chosen = MakeSettings(format);
    if (chosen.empty()) return false;
    settings = std::move(chosen);
  }
  try {
    OpenOutput(settings);
  } catch (const std::exception& e) {
    callbacks.ShowOpenError(OpenFailure(e.what()));
    return false;
  }
  return true;
}

bool TAudioWriter::SettingsFit(const TSettingsBlock& settings, const TWaveFormatEx& format) const {
  return settings.size() >= SettingsSize() && SettingsMatch(settings, format);
}

std::string WithExtension(const std::string& name, const std::string& extension) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (hasExtension && strcasecmp(name.c_str() + dot, extension.c_str()) == 0) return name;
  return (hasExtension ? name.substr(0, dot) : name) + extension;
}

}  // namespace sonvale
