// dovrenna-sounds: the shipped sounds as the game plays them, measured. Prints every clip's
// level as its scenes play it, through the window's mixer, and the balance between music and
// effects; `--wav DIR` also writes each as a WAV file, `--detail NAME` shows one sound's
// loudness over time and its spectrum. Exits 1 when the balance does not hold.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/registry.h"
#include "app/window/sound_report.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"

namespace {

constexpr const char* kUsage =
    "usage: dovrenna-sounds [--assets DIR] [--wav DIR] [--detail NAME]\n"
    "  --assets DIR   the asset folder (default: the source tree's assets/)\n"
    "  --wav DIR      also write every sound, as played, to DIR/NAME.wav\n"
    "  --detail NAME  the loudness every 50 ms and the spectrum of one sound, as played\n";

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets = DOVRENNA_SOURCE_ASSETS, wav;
  std::string detail;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc || (option != "--assets" && option != "--wav" && option != "--detail")) {
      std::cerr << "dovrenna-sounds: " << option << " is not an option here\n" << kUsage;
      return 2;
    }
    const std::string value = argv[++i];
    if (option == "--assets")
      assets = value;
    else if (option == "--wav")
      wav = value;
    else
      detail = value;
  }
  try {
    engine::Resources resources(assets);
    engine::Registry registry;
    app::RegisterAllTypes(registry);
    if (!detail.empty()) {
      for (const auto& sound : app::ShippedSounds(registry, resources))
        if (sound.clip == detail) {
          app::PrintSoundDetail(
              detail, app::RenderPlayed(resources, detail, sound.volume, sound.music), std::cout);
          return 0;
        }
      std::cerr << "dovrenna-sounds: no shipped scene plays a sound named " << detail << "\n";
      return 2;
    }
    const auto report = app::MakeSoundReport(registry, resources);
    app::PrintSoundReport(report, std::cout);
    if (!wav.empty()) {
      std::filesystem::create_directories(wav);
      for (const auto& line : report.lines)
        if (!app::WriteWav(wav / (line.sound.clip + ".wav"),
                           app::RenderPlayed(resources, line.sound.clip, line.sound.volume,
                                             line.sound.music))) {
          std::cerr << "dovrenna-sounds: cannot write " << (wav / line.sound.clip).string()
                    << ".wav\n";
          return 1;
        }
    }
    return report.problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "dovrenna-sounds: " << e.what() << "\n";
    return 2;
  }
}
