// TEncManager: the writer classes in the save dialog's order, found by a file name's extension.
#include "encoders/encmanager.h"

#include <algorithm>
#include <cctype>

#include "encoders/aacformat.h"
#include "encoders/fileextension.h"
#include "encoders/flacformat.h"
#include "encoders/mp3format.h"
#include "encoders/oggformat.h"
#include "encoders/opusformat.h"
#include "encoders/pcmformat.h"
#include "encoders/wmaformat.h"

namespace sonvale {

void TEncManager::RegisterWriters() {
  classes_.clear();
  Register(TWAVWriter::Class());
  Register(TMP3Writer::Class());
  Register(TOPUSWriter::Class());
  Register(TFLACWriter::Class());
  Register(TAIFFWriter::Class());
  Register(TOGGWriter::Class());
  // The WMA encoder is part of FFmpeg, which the program cannot run without: always there.
  Register(TWMAwriter::Class());
  Register(TAACwriter::Class());
}

const TWriterClass* TEncManager::Find(const std::string& fileName) const {
  std::string extension = FileExtension(fileName);
  if (extension.empty()) return nullptr;
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const TWriterClass& writerClass : classes_) {
    if ("." + writerClass.extension == extension) return &writerClass;
  }
  return nullptr;
}

std::unique_ptr<TAudioWriter> TEncManager::CreateWriter(const std::string& fileName) const {
  const TWriterClass* writerClass = Find(fileName);
  return writerClass ? writerClass->create(fileName) : nullptr;
}

std::string TEncManager::FilterString() const {
  std::string text;
  for (const TWriterClass& writerClass : classes_) {
    if (!text.empty()) text += "|";
    text += writerClass.filter;
  }
  return text;
}

}  // namespace sonvale
