// The fixture of the sonvale-cli suites: a temporary folder for the suite, and runs of the program through
// the shell with their exit status, output and messages.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sonvale {

struct TResult {
  int status;
  std::string out;
  std::string err;
};

class CliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  // Runs sonvale-cli with `args` (already quoted for the shell) in the C locale.
  static TResult Cli(const std::string& args) {
    const std::string errFile = dir_ + "stderr.txt";
    const std::string command =
        "LC_ALL=C TMPDIR='" + dir_ + "' " SONVALE_CLI " " + args + " 2>'" + errFile + "'";
    TResult result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return result;
  }

  inline static std::string dir_;
};

}  // namespace sonvale
