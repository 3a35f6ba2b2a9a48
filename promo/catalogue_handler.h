// What the three promotion handlers share: a catalogue downloaded from `configFileUrl`,
// cached in the data folder with its icons, and replaced only by a higher version.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "promo/cache_files.h"
#include "promo/cache_writer.h"
#include "promo/catalogue.h"

namespace engine {
struct Sprite;
}

namespace services {
class WebRequest;
}

namespace promo {

// How a handler differs from the others in the shared steps.
struct HandlerKind {
  const char* logPrefix;  // "SelfCrossPromo: "
  CacheFiles files;
  bool leaveOutSelf;       // this application is left out when parsing (the panels)
  bool checkNetwork;       // icons are fetched only while the device reports a network
  bool logParseErrorText;  // a parse failure logs the error's text before the message
};

// Which kinds of catalogue had a download started during this run of the game, each once a
// launch; kept by the world.
struct UpdatesChecked {
  bool selfCross = false;
  bool nativeAds = false;
  bool moreApps = false;
};

class CatalogueHandler : public engine::Component {
 public:
  // Scene settings.
  bool logOn = false;
  std::string configFileUrl;

  // The catalogue in use; none until one is loaded or downloaded.
  std::optional<Descriptor> _currentDesc;

  void CheckSetup(std::vector<std::string>& problems) const override;

 protected:
  explicit CatalogueHandler(HandlerKind kind) : kind_(kind) {}

  // The handler class's own "a descriptor download was started during this run"
  // (UpdatesChecked below).
  virtual bool& updatesChecked() = 0;
  // One pass over the catalogue's icons (and, for the panels, the rotation after it).
  virtual engine::Routine updateUI(bool forceReplace) = 0;
  // A catalogue is about to be replaced: the handler stops what shows the old one.
  virtual void OnCatalogueReplaced() {}

  std::optional<Descriptor> parseResponse(const std::string& json);
  void loadConfig();
  void checkForUpdates();
  engine::Routine DownloadJsonDescriptor();
  engine::Routine updateMoreAppsPage(std::string responseJson);
  // Fetches the icon of position `index` into its file: true when stored, false on an error
  // (logged once per cause, with the failed-image line), none without a network when the
  // handler checks for one.
  engine::RoutineOf<std::optional<bool>> downloadImage(int index);
  // Whether the pass fetches the icon of position `index` now: not while it waits after a
  // failure, nor once it or the launch has failed too often (promo/icon_failures.h).
  bool MayFetchIcon(int index) const;

  // The icon of position `index` as a sprite, or none (a missing file; a file that is not a
  // picture, logged once per file and position until it is fetched again).
  std::shared_ptr<const engine::Sprite> IconSprite(int index);

  // The cache's files as the handler last asked for them: writes and deletes go through the
  // world's cache writer, and reads see what it has not yet put on disk.
  bool ReadCachedFile(const std::filesystem::path& file, std::string& out) const;
  bool CachedFileExists(const std::filesystem::path& file) const;

  std::filesystem::path dataFolder() const;
  std::filesystem::path settingsFile() const;
  std::filesystem::path imageFile(int index) const;
  std::string ownIdentifier() const;
  bool NetworkReachable() const;
  void Info(const std::string& text) const;
  void Error(const std::string& text) const;

  const HandlerKind kind_;
  // The request of the current icon, kept between the steps of downloadImage.
  std::shared_ptr<const services::WebRequest> _imageRequest;

 private:
  void RemoveStaleIcons(const std::optional<Descriptor>& cached, const Descriptor& next);
  // Remembers that the icon of position `index` failed for `cause`; logs `message` and the
  // failed-image line the first time it fails for that cause in this launch.
  void IconFailed(int index, const std::string& cause, const std::string& message);
  int CatalogueVersion() const { return _currentDesc ? _currentDesc->Version : 0; }
  // The world's promotion cache, or none before the first write, delete or failed icon.
  CacheKeeper* FindKeeper() const;
  CacheKeeper& Keeper();
  CacheWriter* FindWriter() const;
  CacheWriter& Writer();

  std::set<std::filesystem::path> reportedBadIcons_;
  mutable engine::Ref<CacheKeeper> keeper_;
};

}  // namespace promo
