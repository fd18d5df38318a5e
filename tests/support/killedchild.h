// Test support: runs the journal child program (tests/engine/journalchild.cpp) and kills it with SIGKILL once
// it has printed a given line, leaving its instance folder as a crash would.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace sonvale::testing {

// Runs `program BASE MODE` until it prints the line `signal` or ends by itself, then kills it. Returns
// whether the line came.
inline bool RunUntilLineOrEnd(const char* program, const std::string& base, const std::string& mode,
                              const std::string& signal) {
  int out[2];
  if (pipe(out) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(program, program, base.c_str(), mode.c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string seen;
  char c;
  while (seen.find(signal + "\n") == std::string::npos && read(out[0], &c, 1) == 1) seen += c;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  return seen.find(signal + "\n") != std::string::npos;
}

// Runs `program BASE MODE`, waits for the line `signal` on its standard output and kills it.
inline void RunAndKill(const char* program, const std::string& base, const std::string& mode,
                       const std::string& signal) {
  ASSERT_TRUE(RunUntilLineOrEnd(program, base, mode, signal)) << "the child ended before " << signal;
}

}  // namespace sonvale::testing
