// Real downloads in a headless run: the run waits at the end of every frame for the transfers
// started in it, so a download takes no game time there and the files a run caches do not
// depend on how fast the server or the machine is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/promo/promo_fixture.h"

namespace promo_test {
namespace {

using testing_support::HttpServer;

const std::vector<App> kThree = {
    {"Alpha", "com.maker.alpha"}, {"Beta", "com.maker.beta"}, {"Gamma", "com.maker.gamma"}};

TEST_F(PromoTest, AHeadlessRunWaitsForItsDownloadsSoAMinuteCachesEveryFile) {
  // Every answer takes far longer than the headless clock's frame.
  const auto slow = [&](const std::string& path, std::string body, const char* type) {
    server.http.Handle(path, [body = std::move(body), type](HttpServer::Exchange& x) {
      x.Stall(0.05);
      x.Reply(200, body, type);
    });
  };
  const struct {
    const char* catalogue;
    const char* descriptor;
    const char* icon;
  } kinds[] = {{"self", "Tessary_SelfCrossPromo.json", "SelfCrossPromo_"},
               {"native", "Tessary_NativeAds.json", "NativeAds_"},
               {"more", "Tessary_MoreApps.json", "MoreAppIcon_"}};
  for (const auto& kind : kinds) {
    slow(CatalogueServer::CataloguePath(kind.catalogue), server.Publish(kind.catalogue, 1, kThree),
         "application/json");
    for (const auto& app : kThree)
      slow(CatalogueServer::IconPath(kind.catalogue, app.id), IconBytes(app.id), "image/png");
  }
  Launch({.self = true, .native = true, .more = true});
  tw().StepSeconds(60);
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.catalogue);
    EXPECT_TRUE(Exists(kind.descriptor));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Exists(kind.icon + std::to_string(i) + ".png")) << i;
  }
}

}  // namespace
}  // namespace promo_test
