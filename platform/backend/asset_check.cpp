// The asset checker: picture files through the engine's picture decoder, sound files through
// its WAV decoder.
#include "platform/backend/asset_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/engine/drawing.h"
#include "platform/engine/pixels.h"
#include "platform/engine/resources.h"
#include "platform/engine/sound.h"

namespace backend {

namespace {

// The picture files decoded headless. The window reads further formats through its image
// library; those are only checked to exist (which the loader does).
bool DecodedHeadless(const std::filesystem::path& file) {
  // Lower-casing makes "photo.PNG" count as ".png". The unsigned char parameter matters because
  // std::tolower is undefined for negative values other than EOF.
  auto ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

std::string PictureProblem(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets the fail bit without end-of-file, so it is reported here instead of
  // reaching the decoder as an empty picture.
  if (!in && !in.eof()) return "cannot be read";
  std::string error;
  // The text continues the caller's sentence, "the picture file X is ...", so the decoder's error
  // has to read well after "is".
  if (!engine::DecodePicture(bytes, &error)) return "is " + error;
  return {};
}

}  // namespace

// Starts from a copy of the problems the resources already hold and appends decoding failures,
// sprites first and then sounds. Nothing is thrown for a bad asset; an empty result means no
// problem was found.
std::vector<std::string> CheckAssetFiles(const engine::Resources& resources) {
  std::vector<std::string> problems = resources.problems();
  const auto& root = resources.root();
  for (const auto& [name, sprite] : resources.sprites()) {
    // An entry that already carries a problem is not decoded, which avoids a second report for it.
    if (!sprite.problem.empty() || sprite.definedIn.empty()) continue;
    const std::string where = sprite.definedIn + ": sprite \"" + name + "\": ";
    // The try sits inside the loop, so a description or path that throws costs one line and the
    // remaining sprites are still checked.
    try {
      const auto picture = engine::ParsePicture(sprite.picture);
      if (!picture.isFile()) continue;
      const auto file = engine::FileInside(root, picture.file);
      if (!DecodedHeadless(file)) continue;
      if (const auto problem = PictureProblem(file); !problem.empty())
        problems.push_back(where + "the picture file " + picture.file + " " + problem);
    } catch (const std::exception& e) {
      problems.push_back(where + e.what());
    }
  }
  for (const auto& [name, clip] : resources.clips()) {
    if (!clip.problem.empty() || clip.definedIn.empty()) continue;
    const std::string where = clip.definedIn + ": sound \"" + name + "\": ";
    try {
      const auto source = engine::ParseSound(clip.source);
      // Only the SoundFile alternative names a file to decode; other kinds of source pass once
      // they have parsed.
      const auto* file = std::get_if<engine::SoundFile>(&source);
      if (!file) continue;
      const auto path = engine::FileInside(root, file->path);
      // The inner handler adds the file's path to a decoding error. Other standard exceptions go
      // to the outer handler, which reports them with the clip's name alone.
      try {
        engine::DecodeWav(engine::ReadSoundFile(path));
      } catch (const engine::SoundError& e) {
        problems.push_back(where + "the sound file " + file->path + ": " + e.what());
      }
    } catch (const std::exception& e) {
      problems.push_back(where + e.what());
    }
  }
  return problems;
}

}  // namespace backend
