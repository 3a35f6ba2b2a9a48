// The shared steps of the promotion handlers: loading the cached catalogue, downloading a
// new one, accepting it only with a higher version, and fetching icons into their files.
#include "promo/catalogue_handler.h"

#include <exception>
#include <system_error>

#include "platform/engine/pixels.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/services/device.h"
#include "platform/services/web_download.h"

namespace promo {

namespace fs = std::filesystem;

void CatalogueHandler::CheckSetup(std::vector<std::string>& problems) const {
  if (!services::IsWebAddress(configFileUrl))
    problems.push_back("configFileUrl \"" + configFileUrl + "\" is not an http or https address");
}

// Searches the world, inactive objects included, until a keeper is found, and then answers from
// keeper_. None is made here, so merely reading the cache does not create one.
CacheKeeper* CatalogueHandler::FindKeeper() const {
  if (!keeper_) keeper_ = world().FindObjectOfType<CacheKeeper>(/*includeInactive=*/true);
  return keeper_.get();
}

CacheKeeper& CatalogueHandler::Keeper() {
  if (CacheKeeper* keeper = FindKeeper()) return *keeper;
  return CacheKeeper::Of(world());
}

CacheWriter* CatalogueHandler::FindWriter() const {
  CacheKeeper* keeper = FindKeeper();
  return keeper ? &keeper->writer : nullptr;
}

CacheWriter& CatalogueHandler::Writer() {
  return Keeper().writer;
}

// Without a keeper there is no queue, so the disk itself is current. With one, the disk may lag
// behind the queue and the writer has to be asked.
bool CatalogueHandler::ReadCachedFile(const fs::path& file, std::string& out) const {
  const CacheWriter* writer = FindWriter();
  return writer ? writer->ReadWholeFile(file, out) : ReadWholeFile(file, out);
}

bool CatalogueHandler::CachedFileExists(const fs::path& file) const {
  const CacheWriter* writer = FindWriter();
  return writer ? writer->FileExists(file) : FileExists(file);
}

fs::path CatalogueHandler::dataFolder() const {
  return world().options().dataDir;
}

fs::path CatalogueHandler::settingsFile() const {
  return kind_.files.SettingsFilePath(dataFolder());
}

fs::path CatalogueHandler::imageFile(int index) const {
  return kind_.files.ImagePath(dataFolder(), index);
}

// Empty without a device service. Parsing then leaves nothing out, and no parsed entry compares
// equal to it, since an entry's Id is never empty.
std::string CatalogueHandler::ownIdentifier() const {
  const auto* device = world().service<services::Device>();
  return device ? device->ApplicationIdentifier() : std::string();
}

bool CatalogueHandler::NetworkReachable() const {
  const auto* device = world().service<services::Device>();
  return device && device->InternetReachability() != services::NetworkReachability::NotReachable;
}

void CatalogueHandler::Info(const std::string& text) const {
  if (logOn) world().log().Info(kind_.logPrefix + text);
}

void CatalogueHandler::Error(const std::string& text) const {
  world().log().Error(kind_.logPrefix + text);
}

// The cached and the downloaded catalogue both come through here and lose the same kinds of
// entries, which lets RemoveStaleIcons compare their Items position by position. Warnings are
// logged even when the parse fails in the end.
std::optional<Descriptor> CatalogueHandler::parseResponse(const std::string& json) {
  ParseResult result = ParseCatalogue(json, kind_.leaveOutSelf ? ownIdentifier() : std::string());
  for (const auto& warning : result.warnings) world().log().Warning(kind_.logPrefix + warning);
  if (!result.descriptor) {
    if (kind_.logParseErrorText) world().log().Error(result.error);
    Error("Json parse error");
  }
  return std::move(result.descriptor);
}

void CatalogueHandler::loadConfig() {
  std::string text;
  if (!ReadCachedFile(settingsFile(), text)) {
    Error("cannot read " + settingsFile().string());
    _currentDesc.reset();
    return;
  }
  _currentDesc = parseResponse(text);
}

// The flag is set before the routine runs, so a download that fails counts as started too, and a
// pass that tests the flag does not start another.
void CatalogueHandler::checkForUpdates() {
  updatesChecked() = true;
  StartRoutine(DownloadJsonDescriptor(), "DownloadJsonDescriptor");
}

engine::Routine CatalogueHandler::DownloadJsonDescriptor() {
  auto* web = world().service<services::WebDownload>();
  if (web == nullptr) {
    Error("WWW error: no web download service");
    co_return;
  }
  std::shared_ptr<const services::WebRequest> request;
  try {
    request = web->Get(configFileUrl, services::WebDownload::kDefaultMaxBytes);
  } catch (const std::exception& e) {
    Error(std::string("WWW error: ") + e.what());
    co_return;
  }
  while (!request->IsDone()) co_await engine::NextFrame{};
  const services::WebResponse& response = request->Response();
  if (!response.ok()) {
    Error("WWW error: " + response.error);
    co_return;
  }
  Info("Descriptor downloaded");
  co_await updateMoreAppsPage(response.body);
}

void CatalogueHandler::RemoveStaleIcons(const std::optional<Descriptor>& cached,
                                        const Descriptor& next) {
  // An icon stays only where the same application keeps its position: a failed or cut-short
  // re-fetch then never leaves one application's icon under another's entry.
  const int count = cached ? cached->AppsCount : kMaxApps;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // With A, B, C cached and A, C arriving, position 0 keeps its icon; position 1 changes from B
    // to C and position 2 no longer exists, so both files go. Without a readable cached catalogue
    // nothing can be matched, and every one of the 64 possible positions is cleared.
    const bool same = cached && at < cached->Items.size() && at < next.Items.size() &&
                      cached->Items[at].Id == next.Items[at].Id;
    if (same || !CachedFileExists(imageFile(i))) continue;
    Writer().Remove(imageFile(i), kind_.logPrefix + std::string("a stale icon is left: "));
  }
}

engine::Routine CatalogueHandler::updateMoreAppsPage(std::string responseJson) {
  std::optional<Descriptor> downloaded = parseResponse(responseJson);
  if (!downloaded) {
    Error("Error parsing downloaded descriptor file");
    co_return;
  }
  bool forceReplace = false;
  if (CachedFileExists(settingsFile())) {
    // The file, not the catalogue in memory: another handler of the class may have stored a
    // newer one since this one loaded.
    std::optional<Descriptor> cached;
    if (std::string text; ReadCachedFile(settingsFile(), text)) cached = parseResponse(text);
    // An equal version is not new: with 3 cached, a downloaded 3 stops here and a 4 goes on. A
    // cached file that cannot be read or parsed gives no version to compare, so any download
    // replaces it.
    if (cached && cached->Version >= downloaded->Version) {
      Info("Downloaded version is not new.");
      co_return;
    }
    RemoveStaleIcons(cached, *downloaded);
    forceReplace = true;
  } else {
    Info("First time file load");
  }
  // The text is stored as it arrived, not as parsed, so a later load applies the parsing rules
  // afresh. The stale icons' deletions were queued before it, and the hook below runs while
  // _currentDesc still holds the old catalogue.
  Writer().Write(settingsFile(), responseJson,
                 kind_.logPrefix + std::string("the catalogue is used but not kept: "));
  OnCatalogueReplaced();
  _currentDesc = std::move(downloaded);
  co_await updateUI(forceReplace);
}

bool CatalogueHandler::MayFetchIcon(int index) const {
  const CacheKeeper* keeper = FindKeeper();
  return keeper == nullptr ||
         keeper->iconFailures.MayFetch(imageFile(index), CatalogueVersion(), world().time().time());
}

// With one cause throughout, a first failure at time 100 is logged and sets the next try to 130. A
// second at 140 logs no message and waits 120, until 260. A third is the last try and logs that
// line instead. A new cause logs its message whatever the count.
void CatalogueHandler::IconFailed(int index, const std::string& cause, const std::string& message) {
  const IconFailures::Failure failure = Keeper().iconFailures.Failed(
      imageFile(index), CatalogueVersion(), cause, world().time().time());
  if (failure.newCause) {
    Error(message);
    Error("Failded to load image");
  }
  if (failure.lastTry)
    Error("the icon of position " + std::to_string(index) + " failed " +
          std::to_string(IconFailures::kTriesPerIcon) +
          " times; it is not fetched again until the next launch");
  if (failure.launchSpent)
    Error(std::to_string(IconFailures::kFailuresPerLaunch) +
          " icon downloads failed in this launch; no icon is fetched again until the next launch");
}

// No network gives none and records no failure, so being offline uses up neither the icon's tries
// nor the launch's. A position outside the catalogue gives false, also unrecorded.
engine::RoutineOf<std::optional<bool>> CatalogueHandler::downloadImage(int index) {
  if (kind_.checkNetwork && !NetworkReachable()) co_return std::nullopt;
  const auto at = static_cast<std::size_t>(index);
  if (!_currentDesc || index < 0 || at >= _currentDesc->Items.size()) co_return false;
  // A copy, because _currentDesc can be replaced while this routine waits and the address is
  // needed again for the log afterwards.
  const std::string url = _currentDesc->Items[at].IconUrl;
  auto* web = world().service<services::WebDownload>();
  if (web == nullptr) {
    IconFailed(index, "no web download service",
               "no web download service for " + services::RedactedAddress(url));
    co_return false;
  }
  try {
    _imageRequest = web->Get(url, services::WebDownload::kIconMaxBytes);
  } catch (const std::exception& e) {
    IconFailed(index, e.what(), e.what());
    co_return false;
  }
  // This routine's own hold on the request: the response referred to below stays alive after
  // _imageRequest is reset, whoever else lets go of it.
  const std::shared_ptr<const services::WebRequest> request = _imageRequest;
  while (!request->IsDone()) co_await engine::NextFrame{};
  _imageRequest.reset();
  const services::WebResponse& response = request->Response();
  if (!response.ok()) {
    IconFailed(index, response.error, "WWW error: " + response.error);
    co_return false;
  }
  // Only a picture goes under the icon's name: an error page or an empty answer must not
  // replace a good icon.
  std::string why;
  auto picture = engine::DecodePicture(response.body, &why, kIconMaxSide);
  if (!picture) {
    IconFailed(
        index, why,
        "the icon from " + services::RedactedAddress(url) + " is " + why + "; it is not kept");
    co_return false;
  }
  // Stored as far as this handler can tell: a write that fails on the writer's thread is
  // logged there, and the next pass finds the file missing and fetches it again. The
  // picture goes along, so that showing the icon at once does not decode it again.
  Writer().Write(imageFile(index), response.body,
                 kind_.logPrefix + std::string("the icon cannot be kept: "), std::move(picture));
  // Forgets this icon's tries and causes but does not lower the launch's total. Erasing the
  // reported entry below lets a file that turns bad later be warned about again.
  Keeper().iconFailures.Succeeded(imageFile(index));
  reportedBadIcons_.erase(imageFile(index));
  co_return true;
}

std::shared_ptr<const engine::Sprite> CatalogueHandler::IconSprite(int index) {
  const fs::path file = imageFile(index);
  std::string why;
  const CacheWriter* writer = FindWriter();
  auto pixels = writer ? writer->LoadPicture(file, &why) : LoadPicture(file, &why);
  if (!pixels) {
    // A missing file leaves `why` empty and is passed over in silence. For a bad one, insert
    // reports true only the first time, so repeated passes do not repeat the warning.
    if (!why.empty() && reportedBadIcons_.insert(file).second)
      world().log().Warning(std::string(kind_.logPrefix) + "the icon file " + file.string() +
                            " is " + why + "; nothing is shown for it");
    return nullptr;
  }
  return engine::SpriteOfPixels(file.filename().string(), std::move(pixels), kIconPixelsPerUnit);
}

}  // namespace promo
