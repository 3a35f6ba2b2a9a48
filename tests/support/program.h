// The dovrenna program run from a test as CI runs it: no standard input, its output and exit
// code captured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramOutcome {
  int code = -1;  // the exit code, or -1 when the program did not exit by itself
  std::string out, err;
};

// The file's whole text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);
// The text as one shell word.
std::string Quoted(const std::string& arg);
// Runs the program built with the tests; `environment` goes before the command
// ("env -u DISPLAY ").
ProgramOutcome RunProgram(const std::vector<std::string>& args,
                          const std::string& environment = "");

}  // namespace testing_support
