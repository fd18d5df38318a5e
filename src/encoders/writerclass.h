// TWriterClass: what a writer class knows without an instance (its extension and save-dialog filter), and how
// to make one. Each writer offers its class; TEncManager keeps the list.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace sonvale {

class TAudioWriter;

struct TWriterClass {
  std::string extension;  // without the dot, lower case
  std::string filter;     // "Description (*.ext)|*.ext"
  // Makes a writer for the user's file name; the caller owns it.
  std::function<std::unique_ptr<TAudioWriter>(const std::string& fileName)> create;
};

}  // namespace sonvale
