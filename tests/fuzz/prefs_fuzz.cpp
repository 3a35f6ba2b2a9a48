// The stored preference file as the game finds it at start: any bytes are loaded or moved
// aside with a warning, and a file that loaded is saved back as a file that loads again and
// saves to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;

// One scratch folder for the whole run, emptied before every input.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string name = (fs::temp_directory_path() / "dovrenna-prefs-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) fuzz::Broken("a scratch folder can be made");
    return fs::path(name);
  }();
  return folder;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Saving needs no flush to disk here: the promise under test is the file's text.
int NoSync(int) {
  return 0;
}

// Loads `file` into a store, saves it back and returns the saved text; false when the
// store refused the file.
bool LoadAndSave(const fs::path& file, std::string& saved) {
  engine::Log log;
  engine::PrefStore store(file, log, NoSync);
  if (!fs::exists(file)) {
    fuzz::Expect(fs::exists(fs::path(file.string() + ".bad")), "a refused file is moved aside");
    fuzz::Expect(log.Count("prefs: cannot read") == 1, "a refused file is reported once");
    fuzz::Expect(!store.dirty(), "a refused file is not written over");
    return false;
  }
  fuzz::Expect(log.Lines().empty(), "a file that loads is not reported");
  store.SetInt("fuzz.touch", 1);
  store.DeleteKey("fuzz.touch");
  fuzz::Expect(store.Flush(), "the store saves to the scratch folder");
  saved = Read(file);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& folder = Folder();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  const fs::path file = folder / "prefs.json";
  Write(file, std::string(reinterpret_cast<const char*>(data), size));

  std::string first, second;
  if (!LoadAndSave(file, first)) return 0;
  fuzz::Expect(LoadAndSave(file, second), "a saved file loads again");
  fuzz::Expect(first == second, "a saved file saves to the same text");
  return 0;
}
