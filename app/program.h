// What both programs do with their command line before the run. `dovrenna` runs headless,
// checks scenes and audits; a run in the window it hands over to `dovrenna-window` beside
// it, the one program that links the desktop window, so that a headless run loads no window,
// sound, image or font library.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "app/options.h"

namespace app {

// The window program's file name, found in the folder of the running program.
inline constexpr const char* kWindowProgram = "dovrenna-window";

// Reads the command line. Nothing when the program is done with it: it wrote the usage for
// --help (`exitCode` 0) or what is wrong with the line (2).
std::optional<Options> ReadCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                                       int& exitCode);

// True when the options ask for a run in the window: not --headless, --check-scenes,
// --audit or --help.
bool IsWindowRun(const Options& options);

// Fills in the asset and data folders that the command line left empty (DefaultAssets from
// the running program's place, DefaultDataDir from the environment).
void ResolveFolders(Options& options, const char* argv0, const std::filesystem::path& sourceAssets);

// Replaces this process with the window program beside it, given the same arguments. Returns
// only when that cannot be done: 2, with the reason written to `err`.
int HandOverToWindow(char** argv, std::ostream& err);

// Lets the allocator keep what a scene frees for the next one: a scene load builds and drops
// thousands of objects, and the album draws pictures of megabytes. Given back to the system
// at every free, that memory would be faulted in again, page by page, by the next use.
void KeepFreedMemory();

}  // namespace app
