// TEncManager: the ordered list of writer classes, which serves a file name, makes writers, and builds the
// save dialog's filter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "encoders/audiowriter.h"
#include "encoders/writerclass.h"

namespace sonvale {

class TEncManager {
 public:
  // Fills the list with every writer this build offers, in the order the save dialog shows them.
  void RegisterWriters();
  void Register(TWriterClass writerClass) { classes_.push_back(std::move(writerClass)); }

  // A writer for the file name's extension (compared in lower case), or nullptr.
  std::unique_ptr<TAudioWriter> CreateWriter(const std::string& fileName) const;
  bool CanWrite(const std::string& fileName) const { return Find(fileName) != nullptr; }
  // Every class's filter in list order, joined with "|".
  std::string FilterString() const;
  int Count() const { return static_cast<int>(classes_.size()); }
  const TWriterClass& ClassAt(int index) const { return classes_.at(static_cast<size_t>(index)); }

 private:
  const TWriterClass* Find(const std::string& fileName) const;
  std::vector<TWriterClass> classes_;
};

}  // namespace sonvale
