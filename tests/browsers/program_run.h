#pragma once
// Runs a helper program of the real-browser tests (the driver, the browsers)
// directly, without a shell, with only the environment given, and waits for it.
#include <string>
#include <vector>

namespace browsertest {

struct ProgramRun {
  int status = -1;     // the exit code, 128 + the signal, or -1 when it never started
  std::string output;  // standard output and error together
};

ProgramRun runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env);

}  // namespace browsertest
