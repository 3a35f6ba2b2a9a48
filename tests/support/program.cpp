// Running the program from tests.
#include "tests/support/program.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/harness.h"

namespace testing_support {

// Runs the program through the shell with its output redirected into a temporary folder, then
// reads both files back before that folder is removed.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A single quote can't stand inside single quotes, so each one closes the word, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string Quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

ProgramOutcome RunProgram(const std::vector<std::string>& args, const std::string& environment) {
  TempFolder capture;
  // The environment stays unquoted so the shell splits it into words; it must bring its own
  // trailing space.
  std::string command = environment + Quoted(DOVRENNA_BINARY);
  for (const auto& a : args) {
    command += ' ';
    command += Quoted(a);
  }
  command += " </dev/null >" + Quoted((capture.path() / "out").string()) + " 2>" +
             Quoted((capture.path() / "err").string());
  const int status = std::system(command.c_str());
  ProgramOutcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadText(capture.path() / "out");
  o.err = ReadText(capture.path() / "err");
  return o;
}

}  // namespace testing_support
