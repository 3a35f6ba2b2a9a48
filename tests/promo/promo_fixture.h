// The promotion handlers' test bed: a catalogue server on 127.0.0.1 and launches of a game
// world on the real web service (libcurl) pointed at it, on one data folder.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/resources.h"
#include "platform/engine/ui.h"
#include "platform/services/profile.h"
#include "promo/cache_writer.h"
#include "promo/more_apps_page.h"
#include "promo/self_cross_promo.h"
#include "tests/support/game_world.h"
#include "tests/support/grown_ups_gate.h"
#include "tests/support/http_server.h"
#include "tests/support/program.h"
#include "tests/support/serviced_world.h"

namespace promo_test {

// This application, as the simulated device names it.
inline constexpr const char* kSelf = "com.dovrenna.cakes";

// Lets a test publish applications over HTTP, start a program against them and look at what it
// showed, logged and cached. CatalogueServer turns a list of App into a JSON catalogue and its
// icons; PromoTest::Launch puts the server's address into a scene and loads it, and RunUntil steps
// frames until the awaited result is there. Publish before Launch, since the handlers may ask as
// soon as the scene runs. The server and the data folder outlive each launch, which is how a later
// launch finds the earlier one's cache.
struct App {
  std::string title;
  std::string id;
};

// A small PNG of one colour drawn from the identifier: each application its own bytes.
inline std::string IconBytes(const std::string& id, int side = 16) {
  // The hash is stable within one run of the test program, so a test can call this again to get
  // the bytes it expects in a cached file. The values may differ between standard libraries, so
  // don't write them down as constants.
  const auto hash = std::hash<std::string>{}(id);
  std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Each cast keeps the lowest 8 bits: a hash ending in hex 563412 gives red 12, green 34 and
    // blue 56.
    rgba[i] = static_cast<unsigned char>(hash);
    rgba[i + 1] = static_cast<unsigned char>(hash >> 8);
    rgba[i + 2] = static_cast<unsigned char>(hash >> 16);
    rgba[i + 3] = 255;
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &out, side, side, 4, rgba.data(), side * 4);
  return out;
}

// Catalogues under /NAME.json with their icons under /NAME/ID.png.
class CatalogueServer {
 public:
  // Returns the very text it serves, so a test can compare the cached file with it byte for byte.
  std::string Publish(const std::string& name, int version, const std::vector<App>& apps) {
    // Made an array explicitly, so an empty list of applications is written as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& app : apps) {
      list.push_back(
          {{"AppTitle", app.title}, {"IconUrl", http.Url(IconPath(name, app.id))}, {"Id", app.id}});
      // Icons are served before the catalogue that names them. This also sets a good answer for
      // every listed icon, so a test that wants a bad one calls http.Handle after Publish.
      http.Serve(IconPath(name, app.id), IconBytes(app.id), 200, "image/png");
    }
    const std::string text =
        nlohmann::json{{"Version", version}, {"AppsList-Android", list}}.dump(2);
    http.Serve(CataloguePath(name), text, 200, "application/json");
    return text;
  }
  // Used both for serving and for the scene's configFileUrl, so the two cannot drift apart.
  static std::string CataloguePath(const std::string& name) { return "/" + name + ".json"; }
  static std::string IconPath(const std::string& name, const std::string& id) {
    return "/" + name + "/" + id + ".png";
  }
  std::string CatalogueUrl(const std::string& name) const { return http.Url(CataloguePath(name)); }

  testing_support::HttpServer http;
};

// Everything is off by default; a test names just the handlers it wants, as in Launch({.more =
// true}).
struct Handlers {
  bool self = false;
  bool native = false;
  bool more = false;
};

// The accessors below reach into the current game, so they need a Launch first, and a reference
// taken from them does not survive the next Launch.
class PromoTest : public ::testing::Test {
 protected:
  // A fresh program on the same data folder, with the chosen handlers in its scene.
  void Launch(Handlers handlers, bool online = true) {
    // The old program ends before the new one is set up, so two never work on the same data
    // folder.
    game_.reset();
    services::Profile profile;
    profile.device.networkReachable = online;
    profile.web.simulated = false;
    // Short limits, so that a stalled transfer fails within the 8 seconds RunUntil waits by
    // default.
    profile.web.connectTimeout = 2;
    profile.web.lowSpeedTime = 1;
    profile.web.timeout = 5;
    game_.emplace(
        testing_support::GameServicedOptions({.profile = profile, .dataDir = data_.path()}));
    // The scene refers to this sprite and these prefabs by name, so they are registered before it
    // is loaded.
    auto& resources = tw().resources();
    engine::Sprite icon;
    icon.name = "StaticIcon";
    resources.AddSprite(icon);
    resources.AddPrefab("Prefabs/Item", nlohmann::json::parse(kItemPrefab));
    resources.AddPrefab(screens::GrownUpsGate::kPrefab,
                        nlohmann::json::parse(testing_support::kBareGatePrefab));
    // Offline, the real web finds no server either.
    base_ = online ? server.http.Url("") : "http://127.0.0.1:1";
    // Scene reads base_ for the catalogue addresses, so base_ has to be set by now.
    tw().LoadSceneText("HomePage", Scene(handlers));
  }

  // Runs frames until the condition holds, at most `seconds` of real time (downloads run on
  // their own threads, at their own pace).
  bool RunUntil(const std::function<bool()>& condition, double seconds = 8) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      // A frame runs before the condition is looked at, so even one that already holds costs a
      // step of game time.
      tw().Step();
      if (condition()) return true;
      // Game time moves with the steps and not with the clock; the pause gives the download
      // threads real time to get on.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void RunFor(double seconds) {
    // The condition never holds, so the whole time passes. Tests use this to show that nothing
    // more happens.
    RunUntil([] { return false; }, seconds);
  }

  testing_support::TestWorld& tw() { return game_->tw(); }
  services::Services& svc() { return game_->services(); }
  engine::Log& log() { return tw()->log(); }
  const std::filesystem::path& data() const { return data_.path(); }
  std::filesystem::path File(const std::string& name) const { return data_.path() / name; }
  // The files on disk, once the cache writer has put there what the handlers queued.
  std::string Read(const std::string& name) {
    WaitForTheWriter();
    return testing_support::ReadText(File(name));
  }
  bool Exists(const std::string& name) {
    WaitForTheWriter();
    return std::filesystem::exists(File(name));
  }
  void WaitForTheWriter() {
    if (!game_) return;
    // A world without a cache writer has nothing to wait for.
    if (auto* writer = promo::CacheKeeper::Find(tw().world())) writer->WaitUntilWritten();
  }

  // The component is dereferenced unchecked: the matching handler must have been chosen in Launch.
  // The same goes for Native and List.
  Tessary::SelfCrossPromo::SelfCrossPromotionHandler& Self() {
    return *tw().Object("PromoWindow")
                .GetComponent<Tessary::SelfCrossPromo::SelfCrossPromotionHandler>();
  }
  Tessary::SelfCrossPromo::NativeAdsHandler& Native() {
    return *tw().Object("NativeAd").GetComponent<Tessary::SelfCrossPromo::NativeAdsHandler>();
  }
  Tessary::MoreAppsPage::MoreAppsScrollController& List() {
    return *tw().Object("MoreApps").GetComponent<Tessary::MoreAppsPage::MoreAppsScrollController>();
  }
  engine::Image& PanelImage(const char* name) {
    return *tw().Object(name).GetComponent<engine::Image>();
  }

  CatalogueServer server;

 private:
  // The "ref" values point to ids, while tests find the parts by name: ItemName, ItemButton.
  static constexpr const char* kItemPrefab = R"({"objects": [
    {"id": "item", "name": "Item", "components": [{"type": "RectTransform"},
      {"type": "ItemView", "icon": {"ref": "icon"}, "appName": {"ref": "name"}, "btn": {"ref": "btn"}}]},
    {"id": "icon", "name": "ItemIcon", "parent": "item", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"id": "name", "name": "ItemName", "parent": "item", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"id": "btn", "name": "ItemButton", "parent": "item", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]})";

  // Builds the scene for the chosen handlers. Its objects carry an id and no name, and tests look
  // them up by that id.
  std::string Scene(Handlers handlers) const {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(
        {{"id", "canvas"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}}}}});
    const auto panel = [&](const char* id, const char* type, const char* icon, const char* name) {
      // "link" is what the panel would open before it has picked an application; a test expects it
      // unchanged when no icon can be shown.
      nlohmann::json handler = {{"type", type},
                                {"link", "com.maker.first"},
                                {"logOn", true},
                                {"configFileUrl", base_ + CatalogueServer::CataloguePath(name)},
                                {"PromoImage", {{"ref", icon}}}};
      objects.push_back({{"id", id},
                         {"parent", "canvas"},
                         {"components", {{{"type", "RectTransform"}}, handler}}});
      objects.push_back({{"id", icon},
                         {"parent", id},
                         {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}});
    };
    // The last argument is the name a test must publish under: "self", "native" or, below, "more".
    if (handlers.self) panel("PromoWindow", "SelfCrossPromotionHandler", "PromoIcon", "self");
    if (handlers.native) panel("NativeAd", "NativeAdsHandler", "NativeIcon", "native");
    if (handlers.more) {
      objects.push_back({{"id", "MoreAppsButton"},
                         {"parent", "canvas"},
                         {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}}}});
      objects.push_back(
          {{"id", "List"}, {"parent", "canvas"}, {"components", {{{"type", "RectTransform"}}}}});
      // All three components sit on one object. ItemLoader holds the scene's own entries, the
      // second being this application, so a page without a catalogue lists one item and not two.
      objects.push_back(
          {{"id", "MoreApps"},
           {"components",
            {{{"type", "MoreAppsHandler"},
              {"logOn", true},
              {"configFileUrl", base_ + CatalogueServer::CataloguePath("more")},
              {"_moreAppsBtn", {{"ref", "MoreAppsButton"}}},
              {"storeWebPageUrl", "https://store.example/details?id="}},
             {{"type", "MoreAppsScrollController"},
              {"_itemPrefab", "Prefabs/Item"},
              {"_fitter", {{"ref", "List"}}}},
             {{"type", "ItemLoader"},
              {"AndroidApps",
               {{{"AppIcon", "StaticIcon"},
                 {"AppName", "Old Favourite"},
                 {"AppId", "com.maker.old"}},
                {{"AppIcon", "StaticIcon"}, {"AppName", "Ourselves"}, {"AppId", kSelf}}}}}}}});
    }
    return nlohmann::json{{"objects", objects}}.dump();
  }

  std::string base_;
  testing_support::TempFolder data_;
  // Declared last and so destroyed first: the game is gone before the data folder and the server
  // it uses.
  std::optional<testing_support::ServicedWorld> game_;
};

}  // namespace promo_test
