/*
 * Creates the per-process scratch folder, removes it with its contents in the destructor, and
 * writes fuzz inputs into it as files, aborting through FUZZ_CHECK when the folder or a file
 * cannot be made.
 */
#include "fuzzsupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace sonvale::fuzz {

TFuzzFolder::TFuzzFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/sonvale-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, nul-terminated copy of the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FUZZ_CHECK(::mkdtemp(name.data()) != nullptr);
  path_ = name.data();
}

TFuzzFolder::~TFuzzFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TFuzzFolder::Write(const std::string& name, const uint8_t* data, size_t size) const {
  const std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  FUZZ_CHECK(out.good());
  return file;
}

}  // namespace sonvale::fuzz
