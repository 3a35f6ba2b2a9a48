// The web download service: the libcurl implementation against a local server, well behaved
// and hostile, and the simulation the shipped game runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/log.h"
#include "platform/services/clock.h"
#include "platform/services/curl_web.h"
#include "platform/services/event_log.h"
#include "platform/services/overlays.h"
#include "platform/services/profile.h"
#include "platform/services/simulated_device.h"
#include "platform/services/simulated_web.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

using testing_support::HttpServer;

// Exercises two download services through the same steps: a service is built from a profile, Get
// takes an address and a size limit and returns a request, and the response is read once that
// request is done. The libcurl tests talk to an HTTP server held by their fixture and wait in real
// time. The simulation tests answer from a temporary folder and bring requests to their end by
// moving the hand-set clock and calling Tick. Both fixtures build their event log from such a
// clock, and the tests count its entries to see that a Get leaves exactly one. The last test
// covers reading the web settings from JSON text.
class ManualClock final : public services::ServiceClock {
 public:
  double Now() const override { return now; }
  double GameTime() const override { return now; }
  double now = 0;
};

// Short time-outs, so a misbehaving server costs a second or two.
services::WebProfile QuickProfile() {
  services::WebProfile profile;
  profile.simulated = false;
  profile.connectTimeout = 2;
  profile.lowSpeedTime = 1;
  // The limit on a whole transfer stays below the eight seconds the hostile-server test waits, so
  // a request ended by this limit still counts as finished there.
  profile.timeout = 5;
  return profile;
}

// Waits for the request, at most `seconds` of real time; false when it did not finish.
bool Finishes(const services::WebRequest& request, double seconds = 10) {
  // The deadline uses the steady clock, which a change of the system time cannot move, and a
  // duration in double, so fractions of a second work.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // IsDone is asked before the deadline, so a request that ends during the last sleep still counts
  // as finished.
  while (!request.IsDone()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Members are built in the order written and destroyed in reverse. The clock and the log must
// therefore stand before the event log made from them, and the server, being last, goes first. A
// download service is a local of each test body, so it is gone before any of these.
class CurlWebTest : public ::testing::Test {
 protected:
  ManualClock clock;
  engine::Log log;
  services::EventLog events{clock, log};
  HttpServer server;
};

TEST_F(CurlWebTest, FetchesOverHttpAndLogsTheRequestButNeverItsBodyOrQueryValues) {
  server.Serve("/apps.json", R"({"Version": 2})", 200, "application/json");
  services::CurlWebDownload web(QuickProfile(), events);
  const auto request = web.Get(server.Url("/apps.json?token=s3cret"), 1000);
  ASSERT_TRUE(Finishes(*request));
  const auto& response = request->Response();
  EXPECT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"({"Version": 2})");

  const auto entries = events.Entries("web", "Get");
  ASSERT_EQ(entries.size(), 1u);
  // The name of a query parameter stays and its value is dropped, so "?token=s3cret" is logged as
  // "?token=".
  EXPECT_EQ(entries[0].args["url"], server.Url("/apps.json?token="));
  EXPECT_EQ(entries[0].args["outcome"], "ok");
  // The body {"Version": 2} is 14 characters long. The log gives its size, not its text.
  EXPECT_EQ(entries[0].args["bytes"], 14);
  EXPECT_TRUE(entries[0].args.contains("seconds"));
  // The finished text line is searched as well as the arguments, so a value that slipped into any
  // other field would be found too.
  const std::string line = services::EventLog::Line(entries[0]);
  EXPECT_EQ(line.find("s3cret"), std::string::npos);
  EXPECT_EQ(line.find("Version"), std::string::npos);

  // A redirect within http is followed; an address of another scheme is refused unasked.
  server.Handle("/moved", [&](HttpServer::Exchange& x) {
    // The Location has no host, so the client resolves it against the address it asked and comes
    // back to this server for /apps.json.
    x.Send("HTTP/1.1 302 Found\r\nLocation: /apps.json\r\nContent-Length: 0\r\n\r\n");
  });
  const auto moved = web.Get(server.Url("/moved"), 1000);
  ASSERT_TRUE(Finishes(*moved));
  EXPECT_EQ(moved->Response().body, R"({"Version": 2})");
  const auto file = web.Get("file:///etc/hostname", 1000);
  ASSERT_TRUE(Finishes(*file));
  EXPECT_FALSE(file->Response().ok());
  EXPECT_TRUE(file->Response().body.empty());
}

// Each misbehaving server is answered with an error (or, for a well-formed answer the caller
// must judge, its bytes) within the size cap and the time-outs.
TEST_F(CurlWebTest, HostileServersEndInAnErrorWithinTheCapAndTheTimeOut) {
  constexpr std::size_t kCap = 4096;
  // Outlives the test's body: the server's thread may still be sending it, cut off by the
  // client at the cap, when the body ends (the server stops with the fixture).
  static const std::string big(kCap + 1, 'x');
  server.Handle("/to-file", [](HttpServer::Exchange& x) {
    x.Send("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
  });
  server.Handle("/to-ftp", [&](HttpServer::Exchange& x) {
    // The ftp address points at this server's own port, which is listening. A refusal therefore
    // comes from the scheme and not from a port that nobody answers.
    x.Send("HTTP/1.1 301 Moved\r\nLocation: ftp://127.0.0.1:" + std::to_string(server.port()) +
           "/x\r\nContent-Length: 0\r\n\r\n");
  });
  server.Handle("/loop", [](HttpServer::Exchange& x) {
    // The answer points back to itself. With CURLOPT_MAXREDIRS at 3, the transfer fails on the
    // redirect after the third, and the status left is that of the last answer, 302.
    x.Send("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
  });
  // The body is 4097 bytes, one more than the cap, which is the smallest size that must be
  // refused.
  server.Handle("/big", [&](HttpServer::Exchange& x) { x.Reply(200, big); });
  server.Handle("/big-unsized", [&](HttpServer::Exchange& x) {
    // Without a Content-Length the client cannot know the size beforehand and has to count what
    // arrives. The loop offers up to 64 blocks of 1024 bytes, 65536 in all; the fifth block brings
    // the total to 5120 and so over the cap of 4096. A failed Send ends the loop early.
    x.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 64 && x.Send(std::string(1024, 'y')); ++i) {
    }
  });
  server.Handle("/stall", [](HttpServer::Exchange& x) {
    // A hundred bytes are promised and none follow for 30 seconds. The low-speed limit of one
    // second has to end this, well before the handler returns.
    x.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    x.Stall(30);
  });
  server.Handle("/cut", [](HttpServer::Exchange& x) {
    // Only 100 of the promised 1000 bytes are sent. The part that did arrive must not be handed
    // over as if it were the whole answer.
    x.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'z'));
  });
  server.Serve("/html", "<html><body>Sorry</body></html>", 200, "text/html");
  server.Serve("/empty", "", 200);
  server.Serve("/missing", "gone", 404, "text/plain");
  server.Serve("/broken", "oops", 500, "text/plain");

  struct Case {
    const char* path;
    const char* error;  // a fragment of the error; null: the answer is delivered
    // Checked for failures too: a refused redirect keeps the status of the redirect itself, such
    // as 301 for /to-ftp.
    int status;
  };
  const Case cases[] = {
      {"/to-file", "file", 302},
      {"/to-ftp", "ftp", 301},
      {"/loop", "redirect", 302},
      {"/big", "larger than 4096 bytes", 200},
      {"/big-unsized", "larger than 4096 bytes", 200},
      {"/stall", "", 200},
      {"/cut", "", 200},
      {"/html", nullptr, 200},
      {"/empty", nullptr, 200},
      {"/missing", "HTTP 404", 404},
      {"/broken", "HTTP 500", 500},
  };
  // One service runs the whole table, one request after another, so a failed transfer must not
  // spoil the next one.
  services::CurlWebDownload web(QuickProfile(), events);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto request = web.Get(server.Url(c.path), kCap);
    // The assertion leaves the test at once when the request is still running, because the
    // response is read right after it.
    ASSERT_TRUE(Finishes(*request, 8));
    const auto& response = request->Response();
    EXPECT_EQ(response.status, c.status);
    EXPECT_LE(response.body.size(), kCap);
    if (c.error == nullptr) {
      EXPECT_TRUE(response.ok()) << response.error;
      continue;
    }
    EXPECT_FALSE(response.ok());
    // A failed request carries no body even when the server sent one, as /missing does with "gone"
    // and /broken with "oops".
    EXPECT_TRUE(response.body.empty());
    EXPECT_NE(response.error.find(c.error), std::string::npos) << response.error;
  }
  // Every request is in the log with its outcome.
  EXPECT_EQ(events.Count("web", "Get"), std::size(cases));
}

// The options that keep a transfer to http and https and to a few redirects are set before
// anything else, with their values; one that libcurl does not take stops the transfer.
TEST(CurlOptions, EveryRestrictionMustTakeOrNothingIsFetched) {
  std::vector<std::string> set;
  const auto taking = [&](const services::CurlOption& option) {
    // An option's value is either a long or a C string, so both are turned into text for one list.
    // Comparing that list as a whole fixes the order of the options and rules out extra ones.
    const auto& value = option.value;
    set.push_back(std::string(option.name) + "=" +
                  (std::holds_alternative<long>(value) ? std::to_string(std::get<long>(value))
                                                       : std::get<const char*>(value)));
    return 0;
  };
  EXPECT_EQ(services::RestrictTransfer(taking), "");
  EXPECT_EQ(set, (std::vector<std::string>{"CURLOPT_PROTOCOLS_STR=http,https",
                                           "CURLOPT_REDIR_PROTOCOLS_STR=http,https",
                                           "CURLOPT_FOLLOWLOCATION=1", "CURLOPT_MAXREDIRS=3"}));
  for (const auto& refused : services::RestrictingOptions()) {
    SCOPED_TRACE(refused.name);
    const auto refusing = [&](const services::CurlOption& option) {
      // Refuses one option per round and takes the others. The name returned must be that of the
      // refused option, so no refusal can pass unnoticed wherever it stands in the order.
      return option.option == refused.option ? 48 /* an unknown option */ : 0;
    };
    EXPECT_EQ(services::RestrictTransfer(refusing), refused.name);
  }
}

TEST_F(CurlWebTest, StoppingEndsARunningTransferAsCancelled) {
  server.Handle("/stall", [](HttpServer::Exchange& x) {
    x.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    x.Stall(30);
  });
  auto profile = QuickProfile();
  // Both limits are raised to a minute and the server stalls for 30 seconds, so within this test
  // only Stop can end the transfer.
  profile.lowSpeedTime = 60;
  profile.timeout = 60;
  services::CurlWebDownload web(profile, events);
  const auto request = web.Get(server.Url("/stall"), 1000);
  // Gives the transfer time to get under way, so that Stop meets a running one.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  web.Stop();
  // There is no waiting here: by the time Stop returns, the request must already be done. A Get
  // made after Stop must likewise return a request that is done at once.
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Response().error, "cancelled");
  const auto later = web.Get(server.Url("/stall"), 1000);
  EXPECT_TRUE(later->IsDone());
}

// ---- The simulation ---------------------------------------------------------------------

class SimulatedWebTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    // Names may contain folders, as "icons/a.png" does, and opening a file does not create them.
    std::filesystem::create_directories((site.path() / name).parent_path());
    std::ofstream(site.path() / name, std::ios::binary) << text;
  }
  std::unique_ptr<services::SimulatedWebDownload> Make(services::WebProfile profile) {
    profile.sites = {{"https://promo.test/", site.path().string()}};
    return std::make_unique<services::SimulatedWebDownload>(profile, device, "", context);
  }

  // The order of the members matters: the event log, the overlays, the context and the device are
  // each built from members above them.
  testing_support::TempFolder site;
  ManualClock clock;
  engine::Log log;
  services::EventLog events{clock, log};
  services::ScreenOverlays overlays{clock};
  services::SimulationContext context{clock, events, overlays, log, 1};
  services::SimulatedDevice device{services::DeviceProfile{}, context};
};

TEST_F(SimulatedWebTest, AnswersFromTheSiteFolderAfterTheLatencyOnTheClock) {
  Write("apps.json", "{}");
  Write("icons/a.png", "PNG");
  services::WebProfile profile;
  profile.latency = 0.5;
  // A listed failure goes before the file: icons/a.png exists in the folder and still answers with
  // status 500.
  profile.failures = {{"https://promo.test/icons/a.png", {500, ""}},
                      {"https://promo.test/slow.json", {0, "timed out"}}};
  auto web = Make(profile);

  const auto apps = web->Get("https://promo.test/apps.json?lang=en", 100);
  const auto icon = web->Get("https://promo.test/icons/a.png", 100);
  const auto slow = web->Get("https://promo.test/slow.json", 100);
  const auto missing = web->Get("https://promo.test/nothing.json", 100);
  const auto elsewhere = web->Get("https://elsewhere.test/apps.json", 100);
  // The limit is one byte and the file holds two, "{}", so this request must fail although the
  // same file was delivered above.
  const auto small = web->Get("https://promo.test/apps.json", 1);
  // At 0.4 the latency of 0.5 has not passed. At exactly 0.5 it has, so the boundary itself counts
  // as done.
  clock.now = 0.4;
  web->Tick(clock.now);
  EXPECT_FALSE(apps->IsDone());
  clock.now = 0.5;
  web->Tick(clock.now);
  ASSERT_TRUE(apps->IsDone());
  EXPECT_EQ(apps->Response().body, "{}");
  EXPECT_EQ(icon->Response().error, "HTTP 500");
  EXPECT_EQ(icon->Response().status, 500);
  EXPECT_EQ(slow->Response().error, "timed out");
  EXPECT_EQ(missing->Response().status, 404);
  EXPECT_NE(elsewhere->Response().error.find("Could not resolve host"), std::string::npos);
  EXPECT_NE(small->Response().error.find("larger than 1 bytes"), std::string::npos);
  EXPECT_EQ(events.Count("web", "Get"), 6u);
  EXPECT_EQ(events.Entries("web", "Get")[0].args["url"], "https://promo.test/apps.json?lang=");

  // Offline, every request fails.
  device.SetNetworkReachable(false);
  const auto offline = web->Get("https://promo.test/apps.json", 100);
  // The request was made at 0.5 and is due at 1.0, so 2 is well past its latency.
  clock.now = 2;
  web->Tick(clock.now);
  EXPECT_NE(offline->Response().error.find("offline"), std::string::npos);
  web->Stop();
}

TEST_F(SimulatedWebTest, AnAddressNamesOnlyPlainFilesInsideTheSite) {
  auto web = Make({});
  EXPECT_EQ(web->FileFor("https://promo.test/a/b.png?x=1"), site.path() / "a" / "b.png");
  // Dot segments are refused plain and percent-encoded, and even where they would stay inside the
  // site, as in "a/./b". After the site's prefix, "//etc/passwd" leaves "/etc/passwd", and joining
  // an absolute path to a folder with std::filesystem drops the folder. The bare site address
  // names no file, and the last host belongs to no site.
  for (const char* url : {"https://promo.test/../secret", "https://promo.test/a/../../x",
                          "https://promo.test/%2e%2e/x", "https://promo.test//etc/passwd",
                          "https://promo.test/", "https://promo.test/a/./b", "https://other/x"})
    EXPECT_FALSE(web->FileFor(url)) << url;
}

TEST(WebProfileTest, TheWebMemberIsReadStrictly) {
  services::Profile profile;
  services::ApplyProfileText(profile, R"({"web": {"backend": "curl", "connectTimeout": 0.5,
      "lowSpeedTime": 2, "failures": {"https://a.test/x": {"status": 404}}}})",
                             "test");
  EXPECT_FALSE(profile.web.simulated);
  EXPECT_EQ(profile.web.connectTimeout, 0.5);
  EXPECT_EQ(profile.web.lowSpeedTime, 2);
  EXPECT_EQ(profile.web.failures.at("https://a.test/x").status, 404);
  EXPECT_FALSE(profile.web.proxyFromEnvironment);
  // Each text breaks one rule. A low-speed time of 0.5 is refused although the same value is
  // accepted for connectTimeout above. A failure needs either a status or an error: having neither
  // or both is refused. An unknown member such as "proxy" is an error and is not skipped.
  for (const char* bad :
       {R"({"web": {"backend": "magic"}})", R"({"web": {"latency": -1}})",
        R"({"web": {"sites": {"file:///": "promo"}}})", R"({"web": {"lowSpeedTime": 0.5}})",
        R"({"web": {"failures": {"https://a.test/x": {}}}})",
        R"({"web": {"failures": {"https://a.test/x": {"status": 404, "error": "x"}}}})",
        R"({"web": {"proxy": true}})"}) {
    // A fresh profile for each text, so that the check after the throw sees only what this text
    // did.
    services::Profile unchanged;
    EXPECT_THROW(services::ApplyProfileText(unchanged, bad, "test"), services::ProfileError) << bad;
    EXPECT_TRUE(unchanged.web.simulated);
  }
}

}  // namespace
