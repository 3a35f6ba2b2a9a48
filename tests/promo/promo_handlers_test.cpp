// The promotion handlers against a real HTTP server: caching a first catalogue and its icons,
// keeping it against one of the same version, replacing it with a higher one, and every
// failure on the way leaving the cache as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/engine/pixels.h"
#include "platform/engine/prefs.h"
#include "promo/icon_failures.h"
#include "promo/store_link.h"
#include "promo_fixture.h"

namespace promo_test {
namespace {

namespace fs = std::filesystem;

const std::vector<App> kApps = {{"Alpha", "com.maker.alpha"},
                                {"Me", kSelf},
                                {"Beta", "com.maker.beta"},
                                {"Gamma", "com.maker.gamma"}};

struct PanelKind {
  const char* prefix;
  const char* gate;
  const char* descriptor;
  const char* image;  // icon file name before the position
  const char* catalogue;
  const char* object;
  const char* icon;
  Handlers handlers;
};

const PanelKind kPanels[] = {
    {"SelfCrossPromo: ",
     "PanelAds",
     "Tessary_SelfCrossPromo.json",
     "SelfCrossPromo_",
     "self",
     "PromoWindow",
     "PromoIcon",
     {.self = true}},
    {"NativeAds: ",
     "NativeAdsHandle",
     "Tessary_NativeAds.json",
     "NativeAds_",
     "native",
     "NativeAd",
     "NativeIcon",
     {.native = true}},
};

std::string Icon(const PanelKind& kind, int i) {
  return kind.image + std::to_string(i) + ".png";
}

promo::PromoPanel& Panel(testing_support::TestWorld& tw, const PanelKind& kind) {
  return *dynamic_cast<promo::PromoPanel*>(
      tw.Object(kind.object)
          .GetComponent(kind.handlers.self ? "SelfCrossPromotionHandler" : "NativeAdsHandler"));
}

using PanelTest = PromoTest;

TEST_F(PanelTest, FirstStartCachesCatalogueAndIconsThenTheSameVersionChangesNothing) {
  for (const PanelKind& kind : kPanels) {
    SCOPED_TRACE(kind.prefix);
    const std::string published = server.Publish(kind.catalogue, 1, kApps);
    Launch(kind.handlers);
    ASSERT_TRUE(RunUntil([&] { return PanelImage(kind.icon).sprite != nullptr; }));

    EXPECT_EQ(tw()->prefs().GetInt(kind.gate), 1);
    EXPECT_EQ(Read(kind.descriptor), published);
    // Positions follow the list without this application: Alpha, Beta, Gamma.
    EXPECT_EQ(Read(Icon(kind, 0)), IconBytes("com.maker.alpha"));
    EXPECT_EQ(Read(Icon(kind, 1)), IconBytes("com.maker.beta"));
    EXPECT_EQ(Read(Icon(kind, 2)), IconBytes("com.maker.gamma"));
    EXPECT_FALSE(Exists(Icon(kind, 3)));
    EXPECT_EQ(server.http.Hits(CatalogueServer::IconPath(kind.catalogue, kSelf)), 0);
    EXPECT_TRUE(log().Contains(std::string(kind.prefix) + "First time file load"));
    EXPECT_TRUE(log().Contains(std::string(kind.prefix) + "Descriptor downloaded"));
    EXPECT_TRUE(
        log().Contains(std::string(kind.prefix) + "data path: " + File(kind.descriptor).string()));

    // The shown icon is the picked application's, and the button opens its store page.
    auto& panel = Panel(tw(), kind);
    const engine::Sprite* shown = PanelImage(kind.icon).sprite;
    ASSERT_TRUE(shown->pixels);
    EXPECT_EQ(shown->pixels->width, 16);
    EXPECT_EQ(panel.link, panel.id);
    EXPECT_NE(panel.link, kSelf);
    panel.GoToLink();
    EXPECT_TRUE(svc().osBridge().openedAddresses().empty()) << "only past the grown-ups' gate";
    ASSERT_TRUE(testing_support::PassBareGate(tw()));
    EXPECT_EQ(svc().osBridge().openedAddresses().back(), promo::MarketAddress(panel.link));

    // Every 2 s of game time the rotation picks again, with a sprite decoded anew.
    const engine::Sprite* first = PanelImage(kind.icon).sprite;
    tw().StepSeconds(2.1);
    EXPECT_NE(PanelImage(kind.icon).sprite, first);
    EXPECT_EQ(server.http.Hits(CatalogueServer::CataloguePath(kind.catalogue)), 1);
    // The picks leave nobody out: over 40 rotations every application comes up.
    std::set<std::string> picked;
    for (int rotation = 0; rotation < 40; ++rotation) {
      tw().StepSeconds(2);
      picked.insert(panel.id);
    }
    EXPECT_EQ(picked,
              (std::set<std::string>{"com.maker.alpha", "com.maker.beta", "com.maker.gamma"}));

    // The next start shows the cached icons at once and checks the catalogue once.
    Launch(kind.handlers);
    EXPECT_NE(PanelImage(kind.icon).sprite, nullptr);
    ASSERT_TRUE(RunUntil([&] {
      return log().Contains(std::string(kind.prefix) + "Downloaded version is not new.");
    }));
    RunFor(0.3);
    EXPECT_EQ(server.http.Hits(CatalogueServer::CataloguePath(kind.catalogue)), 2);
    EXPECT_EQ(server.http.Hits(CatalogueServer::IconPath(kind.catalogue, "com.maker.alpha")), 1);
    EXPECT_EQ(Read(kind.descriptor), published);
    // Once a run has checked, the rotation never downloads the catalogue again.
    tw().StepSeconds(6);
    EXPECT_EQ(server.http.Hits(CatalogueServer::CataloguePath(kind.catalogue)), 2);
  }
}

TEST_F(PanelTest, AHigherVersionWithFewerAppsDeletesTheSurplusAndFetchesTheRestAgain) {
  const PanelKind& kind = kPanels[0];
  server.Publish(
      "self", 1,
      {{"A", "com.maker.a"}, {"B", "com.maker.b"}, {"C", "com.maker.c"}, {"D", "com.maker.d"}});
  Launch(kind.handlers);
  ASSERT_TRUE(RunUntil([&] { return Exists(Icon(kind, 3)) && PanelImage(kind.icon).sprite; }));

  const std::string next = server.Publish("self", 2, {{"A", "com.maker.a"}, {"E", "com.maker.e"}});
  Launch(kind.handlers);
  ASSERT_TRUE(RunUntil([&] { return Read(Icon(kind, 1)) == IconBytes("com.maker.e"); }));
  RunFor(0.2);
  EXPECT_EQ(Read(kind.descriptor), next);
  EXPECT_EQ(Read(Icon(kind, 0)), IconBytes("com.maker.a"));
  EXPECT_EQ(server.http.Hits(CatalogueServer::IconPath("self", "com.maker.a")), 2);  // re-fetched
  EXPECT_FALSE(Exists(Icon(kind, 2)));
  EXPECT_FALSE(Exists(Icon(kind, 3)));
  EXPECT_EQ(Self()._currentDesc->Version, 2);
  EXPECT_FALSE(log().Contains("Downloaded version is not new."));
  // No file is left half written.
  for (const auto& entry : fs::directory_iterator(data()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// A broken icon costs a few requests a launch, not one every rotation step: it waits longer
// after each failure, is tried three times a launch at most, and each cause is logged once.
// The other icons are cached and shown meanwhile.
TEST_F(PanelTest, ABrokenIconIsTriedAgainOnlyAfterLongerAndLongerWaitsAndLoggedOnce) {
  using Exchange = testing_support::HttpServer::Exchange;
  struct Case {
    const char* name;
    std::function<void(Exchange&)> answer;
    const char* logged;
  };
  const Case cases[] = {
      {"404", [](Exchange& x) { x.Reply(404, "gone", "text/plain"); },
       "SelfCrossPromo: WWW error: HTTP 404"},
      {"a body without end",
       [](Exchange& x) {
         x.Send("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n\x89PNG\r\n\x1a\n");
         const std::string block(64u << 10, 'x');
         while (x.Send(block)) {
         }
       },
       "SelfCrossPromo: WWW error: the answer is larger than 1048576 bytes"},
      {"an error page", [](Exchange& x) { x.Reply(200, "<html>Oops</html>", "text/html"); },
       "is not a PNG or JPEG picture; it is not kept"},
  };
  const PanelKind& kind = kPanels[0];
  // The last icon of the pass: nothing is downloaded after its failure, so the game time
  // the test counts from is the failure's (downloads take real time while frames race on).
  const std::string broken = CatalogueServer::IconPath("self", "com.maker.gamma");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Publish("self", 1, kApps);
    server.http.Handle(broken, c.answer);
    std::filesystem::remove(File(kind.descriptor));
    Launch(kind.handlers);
    const auto hits = [&] { return server.http.Hits(broken); };
    const int before = hits();
    ASSERT_TRUE(RunUntil([&] { return PanelImage(kind.icon).sprite != nullptr; }));
    EXPECT_TRUE(log().Contains("SelfCrossPromo: Failded to load image"));
    EXPECT_TRUE(Exists(Icon(kind, 0)));
    EXPECT_TRUE(Exists(Icon(kind, 1)));
    EXPECT_FALSE(Exists(Icon(kind, 2)));
    EXPECT_NE(PanelImage(kind.icon).sprite, nullptr);
    EXPECT_EQ(hits() - before, 1);

    // Not at the next passes: only once the first wait (30 s) is over.
    tw().StepSeconds(promo::IconFailures::kFirstWait - 5);
    EXPECT_EQ(hits() - before, 1);
    tw().StepSeconds(6);
    ASSERT_TRUE(RunUntil([&] { return hits() - before == 2; }));
    // The third try comes after a wait four times as long, and then none this launch.
    tw().StepSeconds(promo::IconFailures::kFirstWait * promo::IconFailures::kWaitGrowth - 10);
    RunFor(0.3);
    EXPECT_EQ(hits() - before, 2);
    tw().StepSeconds(15);
    ASSERT_TRUE(RunUntil([&] {
      return log().Contains("the icon of position 2 failed 3 times; it is not fetched");
    }));
    tw().StepSeconds(3600);
    RunFor(0.3);
    EXPECT_EQ(hits() - before, promo::IconFailures::kTriesPerIcon);
    EXPECT_EQ(log().Count(c.logged), 1u);
    EXPECT_EQ(log().Count("SelfCrossPromo: Failded to load image"), 1u);

    // The next launch tries again.
    Launch(kind.handlers);
    ASSERT_TRUE(
        RunUntil([&] { return hits() - before == promo::IconFailures::kTriesPerIcon + 1; }));
  }
}

// However many icons are broken, a launch spends a bounded number of failed downloads on them.
TEST_F(PanelTest, ALaunchStopsFetchingIconsAfterItsShareOfFailures) {
  std::vector<App> apps;
  for (int i = 0; i < promo::IconFailures::kFailuresPerLaunch + 4; ++i)
    apps.push_back({"App", "com.maker.app" + std::to_string(i)});
  server.Publish("self", 1, apps);
  for (const auto& app : apps)
    server.http.Serve(CatalogueServer::IconPath("self", app.id), "gone", 404, "text/plain");
  Launch(kPanels[0].handlers);
  const auto hits = [&] {
    int n = 0;
    for (const auto& app : apps) n += server.http.Hits(CatalogueServer::IconPath("self", app.id));
    return n;
  };
  ASSERT_TRUE(
      RunUntil([&] { return log().Contains("no icon is fetched again until the next launch"); }));
  tw().StepSeconds(3600);
  RunFor(0.3);
  EXPECT_EQ(hits(), promo::IconFailures::kFailuresPerLaunch);
  EXPECT_EQ(log().Count("no icon is fetched again until the next launch"), 1u);
}

TEST_F(PanelTest, IconFilesThatAreNotPicturesShowNothingAndAreReportedOnce) {
  const PanelKind& kind = kPanels[0];
  server.Publish("self", 1, kApps);
  Launch(kind.handlers);
  ASSERT_TRUE(RunUntil([&] { return PanelImage(kind.icon).sprite != nullptr; }));
  WaitForTheWriter();  // the icons it fetched are on disk before they are spoiled
  for (int i = 0; i < 3; ++i) std::ofstream(File(Icon(kind, i))) << "<html>not an icon</html>";

  Launch(kind.handlers);
  tw().StepSeconds(10);  // five picks
  EXPECT_EQ(PanelImage(kind.icon).sprite, nullptr);
  EXPECT_EQ(Self().link, "com.maker.first");  // nothing shown, nothing to open but the first
  EXPECT_GE(log().Count("is not a PNG or JPEG picture"), 1u);
  EXPECT_LE(log().Count("is not a PNG or JPEG picture"), 3u);
}

TEST_F(PromoTest, FirstStartOfflineLeavesThePanelsAloneAndThePageShowsItsOwnEntries) {
  server.Publish("self", 1, kApps);
  server.Publish("native", 1, kApps);
  server.Publish("more", 1, kApps);
  Launch({.self = true, .native = true, .more = true}, /*online=*/false);
  ASSERT_TRUE(RunUntil([&] { return log().Contains("MoreAppsPage: WWW error: "); }));
  RunFor(0.2);
  EXPECT_FALSE(tw()->prefs().HasKey("PanelAds"));
  EXPECT_FALSE(tw()->prefs().HasKey("NativeAdsHandle"));
  // Only the page asked for anything (and found no server).
  for (const auto& entry : svc().events().Entries("web", "Get"))
    EXPECT_NE(entry.args["url"].get<std::string>().find("/more.json"), std::string::npos);
  EXPECT_FALSE(log().Contains("SelfCrossPromo: "));
  EXPECT_FALSE(log().Contains("NativeAds: "));
  // This application is never listed; the other scene entry is, and the button shows.
  EXPECT_EQ(List().ItemCount(), 1);
  EXPECT_TRUE(tw().Object("MoreAppsButton").activeSelf());
  EXPECT_EQ(tw().Object("ItemName").GetComponent<engine::Text>()->text, "Old Favourite");
  EXPECT_EQ(tw().Object("MoreApps").GetComponent<Tessary::MoreAppsPage::ItemLoader>(), nullptr);
  EXPECT_FALSE(Exists("Tessary_MoreApps.json"));
}

TEST_F(PromoTest, ThePageReplacesItsOwnEntriesWithTheCatalogueAndSkipsThisApplication) {
  server.Publish("more", 1, kApps);
  Launch({.more = true});
  ASSERT_TRUE(RunUntil([&] { return List().ItemCount() == 3; }));
  EXPECT_TRUE(tw().Object("MoreAppsButton").activeSelf());
  // Every entry's icon is kept, this application's too; it is only left out of the list.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Read("MoreAppIcon_" + std::to_string(i) + ".png"),
              IconBytes(kApps[static_cast<std::size_t>(i)].id));
  std::set<std::string> names;
  for (auto* text : tw()->FindObjectsOfType<engine::Text>()) names.insert(text->text);
  EXPECT_EQ(names, (std::set<std::string>{"Alpha", "Beta", "Gamma"}));
  // An item's button opens the store's web page of its application.
  tw().Object("ItemButton").GetComponent<engine::Button>()->Click();
  ASSERT_TRUE(testing_support::PassBareGate(tw()));
  EXPECT_EQ(svc().osBridge().openedAddresses().back(),
            "https://store.example/details?id=com.maker.alpha");
}

TEST_F(PromoTest, ACachedCatalogueThatDoesNotParseLeavesTheHandlersWithoutOne) {
  server.Publish("self", 5, kApps);
  server.Publish("more", 5, kApps);
  std::ofstream(File("Tessary_SelfCrossPromo.json")) << "{\"Version\": 1, \"AppsList-Android\": [";
  std::ofstream(File("Tessary_MoreApps.json")) << "{\"Version\": \"one\"}";
  Launch({.self = true, .more = true});
  RunFor(1);
  EXPECT_TRUE(log().Contains("SelfCrossPromo: Json parse error"));
  EXPECT_TRUE(log().Contains("SelfCrossPromo: desciptor is NULL"));
  EXPECT_TRUE(log().Contains("\"Version\" is not a whole number"));  // the page logs the text
  EXPECT_TRUE(log().Contains("MoreAppsPage: Json parse error"));
  EXPECT_TRUE(log().Contains("MoreAppsPage: desciptor is NULL"));
  EXPECT_EQ(server.http.Hits("/self.json") + server.http.Hits("/more.json"), 0);
  EXPECT_EQ(List().ItemCount(), 1);  // the scene's entry stays
  EXPECT_EQ(PanelImage("PromoIcon").sprite, nullptr);
}

// A misbehaving server, for the catalogue or for an icon, leaves the cached files as they
// were: only a whole, well-formed answer replaces anything.
TEST_F(PromoTest, AHostileServerLeavesTheCacheIntact) {
  const PanelKind& kind = kPanels[0];
  const std::vector<App> apps = {{"A", "com.maker.a"}, {"B", "com.maker.b"}};
  server.Publish("self", 1, apps);
  Launch(kind.handlers);
  ASSERT_TRUE(RunUntil([&] { return Exists(Icon(kind, 1)) && PanelImage(kind.icon).sprite; }));

  using Exchange = testing_support::HttpServer::Exchange;
  struct Case {
    const char* name;
    bool icon;  // the icon of A misbehaves (under a higher version); else the catalogue
    std::function<void(Exchange&)> answer;
  };
  // Outlives the test's body: the server's thread may still be sending it, cut off by the
  // client at the cap, when the body ends (the server stops with the fixture).
  static const std::string huge(3u << 20, '{');
  const Case cases[] = {
      {"redirect to file:", false,
       [](Exchange& x) { x.Send("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n"); }},
      {"redirect to gopher:", false,
       [](Exchange& x) { x.Send("HTTP/1.1 302 Found\r\nLocation: gopher://127.0.0.1/\r\n\r\n"); }},
      {"redirect loop", false,
       [](Exchange& x) { x.Send("HTTP/1.1 302 Found\r\nLocation: /self.json\r\n\r\n"); }},
      {"over the cap with a length", false, [&](Exchange& x) { x.Reply(200, huge); }},
      {"over the cap without a length", false,
       [&](Exchange& x) { x.Reply(200, huge, "text/plain", false); }},
      {"stall after the headers", false,
       [](Exchange& x) {
         x.Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"Version\": 9");
         x.Stall(30);
       }},
      {"cut short", false,
       [](Exchange& x) {
         x.Send("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"Version\": 9,");
       }},
      {"empty 200", false, [](Exchange& x) { x.Reply(200, ""); }},
      {"404", false, [](Exchange& x) { x.Reply(404, "no"); }},
      {"500", false, [](Exchange& x) { x.Reply(500, "no"); }},
      {"icon over the cap", true, [&](Exchange& x) { x.Reply(200, std::string(2u << 20, 'x')); }},
      {"icon stalls", true,
       [](Exchange& x) {
         x.Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n\x89PNG");
         x.Stall(30);
       }},
      {"icon cut short", true,
       [](Exchange& x) { x.Send("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n\x89PNG\r\n"); }},
      {"HTML as an icon", true,
       [](Exchange& x) { x.Reply(200, "<html>Oops</html>", "text/html"); }},
      {"empty icon", true, [](Exchange& x) { x.Reply(200, ""); }},
      {"icon 404", true, [](Exchange& x) { x.Reply(404, "no"); }},
      {"icon 500", true, [](Exchange& x) { x.Reply(500, "no"); }},
  };
  int version = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.icon) {
      server.Publish("self", ++version, apps);
      server.http.Handle(CatalogueServer::IconPath("self", "com.maker.a"), c.answer);
    } else {
      server.http.Handle("/self.json", c.answer);
    }
    const std::string descriptor = Read(kind.descriptor);
    const std::string iconA = Read(Icon(kind, 0)), iconB = Read(Icon(kind, 1));
    const std::size_t errors = log().Count("SelfCrossPromo: ");
    Launch(kind.handlers);
    const auto failed = [&] {
      return log().Contains(c.icon ? "SelfCrossPromo: Failded to load image"
                                   : "SelfCrossPromo: WWW error: ") ||
             log().Contains("SelfCrossPromo: Error parsing downloaded descriptor file");
    };
    ASSERT_TRUE(RunUntil(failed, 8)) << errors;
    RunFor(0.1);
    if (!c.icon) {
      EXPECT_EQ(Read(kind.descriptor), descriptor);
    }
    EXPECT_EQ(Read(Icon(kind, 0)), iconA);
    EXPECT_EQ(Read(Icon(kind, 1)), iconB);
    EXPECT_NE(PanelImage(kind.icon).sprite, nullptr);
    if (c.icon)
      server.http.Serve(CatalogueServer::IconPath("self", "com.maker.a"), IconBytes("com.maker.a"));
    else
      server.Publish("self", version, apps);
  }
}

}  // namespace
}  // namespace promo_test
