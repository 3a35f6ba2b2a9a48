// Reading profile files: strict, member by member, into a copy that replaces the profile
// only when the whole document is good.
#include "platform/services/profile.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/engine/json_input.h"

namespace services {

namespace {

using nlohmann::json;

// Walks one JSON object: each known member is read by its handler, and what is left over
// is an unknown member.
class Reader {
 public:
  // Only the path is copied: the value and the source name are held by reference, so both must
  // outlive the reader. Nested readers take parent.source(), so an error at any depth names the
  // same file.
  Reader(const json& value, std::string path, const std::string& source)
      : value_(value), path_(std::move(path)), source_(source) {
    // Null is not an object either, so {"device": null} is refused here and does not mean "keep
    // the defaults".
    if (!value_.is_object()) Fail(path_, "must be an object");
  }

  // The handler runs before Member returns, so lambdas may capture locals by reference. It gets
  // the value and its full dotted path, ready for an error. An absent member is no error: its
  // handler is not called and the field keeps what it had.
  template <class Read>
  void Member(const char* name, Read&& read) {
    auto it = value_.find(name);
    if (it == value_.end()) return;
    seen_.insert(name);
    read(*it, Join(name));
  }

  // Every member of the object must have been read.
  void Finish() const {
    // Call this after the last Member, since a name not yet asked for counts as unknown. Without
    // it a misspelled member would be ignored silently. The keys come in sorted order, so of
    // several unknown ones the first in that order is reported.
    for (const auto& [key, member] : value_.items())
      if (!seen_.contains(key)) Fail(Join(key), "is not a member of the profile");
  }

  // "formats" under "admob" gives "admob.formats"; at the top level the path is empty and the name
  // stands alone, without a leading dot.
  std::string Join(const std::string& name) const {
    return path_.empty() ? name : path_ + "." + name;
  }

  // Being [[noreturn]], it lets a check end in Fail and the code after it rely on the check, and
  // lets Choice finish without a return value.
  [[noreturn]] void Fail(const std::string& member, const std::string& what) const {
    throw ProfileError(
        "profile " + source_ + ": " + (member.empty() ? "the document" : member) + " " + what,
        member);
  }

  const std::string& source() const { return source_; }

 private:
  const json& value_;
  std::string path_;
  const std::string& source_;
  std::set<std::string> seen_;
};

// Quotes a refused value in an error. The replace handler matters: with the default one, dump
// throws on invalid UTF-8, and the caller would get a json exception in place of the ProfileError.
std::string Shown(const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  // 57 bytes and three dots make 60, so a long object cannot flood the message.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// Both bounds are inclusive. `range` only words the message, so it has to be kept in step with min
// and max by hand.
double Number(const Reader& r, const json& v, const std::string& path, double min, double max,
              const char* range) {
  // The type is tested first because get<double> on a text would throw the json library's own
  // error. isfinite is needed for NaN, which compares false with both bounds and would otherwise
  // pass.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
      v.get<double>() > max)
    r.Fail(path, std::string("must be ") + range + ", not " + Shown(v));
  return v.get<double>();
}

double Seconds(const Reader& r, const json& v, const std::string& path) {
  return Number(r, v, path, 0, 1e9, "a number of seconds, 0 or more");
}

// Null and an absent member differ: null empties the field, which means "never by itself", while
// an absent member keeps the current time.
std::optional<double> SecondsOrNever(const Reader& r, const json& v, const std::string& path) {
  if (v.is_null()) return std::nullopt;
  return Number(r, v, path, 0, 1e9, "a number of seconds, 0 or more, or null");
}

// The bounds must lie within int, because the checked number is narrowed to int at the end.
int Int(const Reader& r, const json& v, const std::string& path, long long min, long long max) {
  const auto whole = engine::WholeNumberIn(v, min, max);
  if (!whole)
    r.Fail(path, "must be a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not " + Shown(v));
  return static_cast<int>(*whole);
}

// The limits of a 32-bit int, from -2147483648 to 2147483647, for members such as error codes
// where any int will do.
constexpr long long kIntMin = -2147483647LL - 1;
constexpr long long kIntMax = 2147483647LL;

// No conversions: 1 or "true" is refused, not read as true.
bool Bool(const Reader& r, const json& v, const std::string& path) {
  if (!v.is_boolean()) r.Fail(path, "must be true or false, not " + Shown(v));
  return v.get<bool>();
}

// An empty text is accepted; members that need more, such as the currency, check it after this
// call.
std::string Text(const Reader& r, const json& v, const std::string& path) {
  if (!v.is_string()) r.Fail(path, "must be a text, not " + Shown(v));
  return v.get<std::string>();
}

// One of `names`; the index of the one given.
std::size_t Choice(const Reader& r, const json& v, const std::string& path,
                   const std::vector<std::string>& names) {
  // The match is exact, so "eea" is not "EEA". A value that is not a text skips the loop and gets
  // the same error as an unknown name.
  if (v.is_string())
    for (std::size_t i = 0; i < names.size(); ++i)
      if (v.get<std::string>() == names[i]) return i;
  std::string list;
  // Joins the names as a sentence would: two give "consent" or "noConsent", and four give
  // "unknown", "estimated", "publisherProvided" or "precise".
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i ? (i + 1 == names.size() ? " or \"" : ", \"") : "\"") + names[i] + "\"";
  r.Fail(path, "must be " + list + ", not " + Shown(v));
}

// `error` comes in by value as the starting point, so a file may give just one half: {"code": 9}
// over {3, "No fill"} returns {9, "No fill"}.
ServiceErrorProfile Error(const Reader& parent, const json& v, const std::string& path,
                          ServiceErrorProfile error) {
  Reader r(v, path, parent.source());
  r.Member("code", [&](const json& m, const std::string& p) {
    error.code = Int(r, m, p, kIntMin, kIntMax);
  });
  r.Member("message", [&](const json& m, const std::string& p) { error.message = Text(r, m, p); });
  r.Finish();
  return error;
}

// Null removes the error, so the simulated step no longer has one. An object sets one even when it
// is empty: with no error before, {} gives {1, "Internal error"} and {"code": 7} gives {7,
// "Internal error"}.
std::optional<ServiceErrorProfile> ErrorOrNone(const Reader& parent, const json& v,
                                               const std::string& path,
                                               std::optional<ServiceErrorProfile> error) {
  if (v.is_null()) return std::nullopt;
  return Error(parent, v, path, error.value_or(ServiceErrorProfile{1, "Internal error"}));
}

// Works in three steps: the shape of the text, then whether the date and time exist, then the sum.
// No time zone is applied, as the result is local time.
std::chrono::local_seconds LocalTime(const Reader& r, const json& v, const std::string& path) {
  const char* what = "must be a local date and time written YYYY-MM-DDTHH:MM:SS, or null";
  if (!v.is_string()) r.Fail(path, std::string(what) + ", not " + Shown(v));
  const std::string text = v.get<std::string>();
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // sscanf must return exactly 6: the six numbers, and nothing left for the trailing %c.
  // "2026-1-05T10:00:00x" has 19 characters but fills %c as well, returns 7 and is refused.
  if (text.size() != 19 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    r.Fail(path, std::string(what) + ", not " + Shown(v));
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month(mo),
                                         std::chrono::day(d)};
  // ok() refuses dates such as 2026-02-30. The tests below zero are needed because %2d also reads
  // a sign: "2026-01-05T-1:00:00" passes the shape test with an hour of -1.
  if (!date.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    r.Fail(path, std::string("is not a real date and time: ") + Shown(v));
  // Midnight of the day plus the time of day: 10:00:00 adds 36000 seconds.
  return std::chrono::local_days{date} + std::chrono::hours{h} + std::chrono::minutes{mi} +
         std::chrono::seconds{s};
}

// Like the other Read functions, this writes each field as soon as it is read, so an error halfway
// leaves `d` partly changed. That does no harm as long as `d` belongs to the copy ApplyProfile
// works on.
void ReadDevice(const Reader& parent, const json& v, const std::string& path, DeviceProfile& d) {
  Reader r(v, path, parent.source());
  r.Member("networkReachable",
           [&](const json& m, const std::string& p) { d.networkReachable = Bool(r, m, p); });
  r.Member("memoryMb",
           [&](const json& m, const std::string& p) { d.memoryMb = Int(r, m, p, 1, kIntMax); });
  r.Member("language", [&](const json& m, const std::string& p) { d.language = Text(r, m, p); });
  r.Member("os", [&](const json& m, const std::string& p) { d.os = Text(r, m, p); });
  r.Member("appId", [&](const json& m, const std::string& p) { d.appId = Text(r, m, p); });
  r.Member("appVersion",
           [&](const json& m, const std::string& p) { d.appVersion = Text(r, m, p); });
  // Null clears the fixed start, and the device then follows the computer's clock.
  r.Member("localTime", [&](const json& m, const std::string& p) {
    if (m.is_null())
      d.localTime.reset();
    else
      d.localTime = LocalTime(r, m, p);
  });
  r.Finish();
}

void ReadFormat(const Reader& parent, const json& v, const std::string& path, AdFormatProfile& f) {
  Reader r(v, path, parent.source());
  r.Member("latency", [&](const json& m, const std::string& p) { f.latency = Seconds(r, m, p); });
  r.Member("fillRate", [&](const json& m, const std::string& p) {
    f.fillRate = Number(r, m, p, 0, 1, "a number from 0 to 1");
  });
  r.Member("error",
           [&](const json& m, const std::string& p) { f.error = Error(r, m, p, f.error); });
  r.Finish();
}

// `usdOnly`: the network reports its revenue in US dollars, whatever it earned in.
void ReadRevenue(const Reader& parent, const json& v, const std::string& path, RevenueProfile& rev,
                 bool usdOnly) {
  Reader r(v, path, parent.source());
  r.Member("value", [&](const json& m, const std::string& p) {
    rev.value = Number(r, m, p, 0, 1e6, "a number, 0 or more");
  });
  r.Member("currency", [&](const json& m, const std::string& p) {
    rev.currency = Text(r, m, p);
    if (rev.currency.size() != 3)
      r.Fail(p, "must be a three-letter currency code, not " + Shown(m));
    // Tested whenever a file gives the currency. An absent member is not looked at, so the default
    // "USD" stands.
    if (usdOnly && rev.currency != "USD")
      r.Fail(p, "must be \"USD\": this network pays in US dollars");
  });
  // The index is cast straight to AdPrecision, so these names must stay in the order of its
  // enumerators.
  r.Member("precision", [&](const json& m, const std::string& p) {
    rev.precision = static_cast<AdPrecision>(
        Choice(r, m, p, {"unknown", "estimated", "publisherProvided", "precise"}));
  });
  r.Finish();
}

template <class Network>
void ReadFormats(const Reader& parent, const json& v, const std::string& path,
                 const std::vector<std::pair<const char*, AdFormatProfile Network::*>>& formats,
                 Network& n) {
  Reader r(v, path, parent.source());
  for (const auto& format : formats)
    r.Member(format.first,
             [&](const json& m, const std::string& p) { ReadFormat(r, m, p, n.*format.second); });
  r.Finish();
}

// Reads what the two networks share. It is a template because their profiles have the same field
// names but no common base. It works on the caller's reader and must not call Finish, which would
// refuse "formats" before the caller has read it.
template <class Network>
void ReadNetworkCommon(Reader& r, Network& n, bool usdOnly) {
  r.Member("initDelay",
           [&](const json& m, const std::string& p) { n.initDelay = Seconds(r, m, p); });
  r.Member("revenue",
           [&](const json& m, const std::string& p) { ReadRevenue(r, m, p, n.revenue, usdOnly); });
  r.Member("closeAfter",
           [&](const json& m, const std::string& p) { n.closeAfter = SecondsOrNever(r, m, p); });
  r.Member("closeLockSeconds",
           [&](const json& m, const std::string& p) { n.closeLockSeconds = Seconds(r, m, p); });
  r.Member("earnReward",
           [&](const json& m, const std::string& p) { n.earnReward = Bool(r, m, p); });
}

void ReadAdmob(const Reader& parent, const json& v, const std::string& path, AdmobProfile& n) {
  Reader r(v, path, parent.source());
  // False: AdMob revenue may be in another currency than US dollars.
  ReadNetworkCommon(r, n, false);
  r.Member("formats", [&](const json& m, const std::string& p) {
    ReadFormats<AdmobProfile>(r, m, p,
                              {{"banner", &AdmobProfile::banner},
                               {"mrec", &AdmobProfile::mrec},
                               {"interstitial", &AdmobProfile::interstitial},
                               {"rewarded", &AdmobProfile::rewarded},
                               {"appOpen", &AdmobProfile::appOpen}},
                              n);
  });
  r.Finish();
}

void ReadAppLovin(const Reader& parent, const json& v, const std::string& path,
                  AppLovinProfile& n) {
  Reader r(v, path, parent.source());
  ReadNetworkCommon(r, n, true);
  r.Member("formats", [&](const json& m, const std::string& p) {
    ReadFormats<AppLovinProfile>(r, m, p,
                                 {{"banner", &AppLovinProfile::banner},
                                  {"interstitial", &AppLovinProfile::interstitial},
                                  {"rewarded", &AppLovinProfile::rewarded}},
                                 n);
  });
  r.Member("networkName",
           [&](const json& m, const std::string& p) { n.networkName = Text(r, m, p); });
  // The floor is 1, not 0 as for the other times, because this is the gap between repeated loads
  // and 0 would leave none.
  r.Member("bannerRefresh", [&](const json& m, const std::string& p) {
    n.bannerRefresh = Number(r, m, p, 1, 1e9, "a number of seconds, 1 or more");
  });
  r.Finish();
}

void ReadTcf(const Reader& parent, const json& v, const std::string& path, TcfValues& t) {
  Reader r(v, path, parent.source());
  r.Member("purposeConsents", [&](const json& m, const std::string& p) {
    t.purposeConsents = Text(r, m, p);
    // An empty text passes too, and the number of digits is not fixed.
    if (t.purposeConsents.find_first_not_of("01") != std::string::npos)
      r.Fail(p, "must be a text of '0' and '1', not " + Shown(m));
  });
  r.Member("gdprApplies",
           [&](const json& m, const std::string& p) { t.gdprApplies = Int(r, m, p, 0, 1); });
  r.Finish();
}

void ReadConsent(const Reader& parent, const json& v, const std::string& path, ConsentProfile& c) {
  Reader r(v, path, parent.source());
  // Index 0 is "EEA", so the comparison yields the flag directly; swapping the two names would
  // reverse the region. "answer", "status" and "backend" are read the same way.
  r.Member("region", [&](const json& m, const std::string& p) {
    c.eea = Choice(r, m, p, {"EEA", "other"}) == 0;
  });
  r.Member("formRequired",
           [&](const json& m, const std::string& p) { c.formRequired = Bool(r, m, p); });
  r.Member("answer", [&](const json& m, const std::string& p) {
    c.answerConsent = Choice(r, m, p, {"consent", "noConsent"}) == 0;
  });
  r.Member("answerAfter",
           [&](const json& m, const std::string& p) { c.answerAfter = SecondsOrNever(r, m, p); });
  r.Member("updateDelay",
           [&](const json& m, const std::string& p) { c.updateDelay = Seconds(r, m, p); });
  r.Member("formDelay",
           [&](const json& m, const std::string& p) { c.formDelay = Seconds(r, m, p); });
  r.Member("updateError", [&](const json& m, const std::string& p) {
    c.updateError = ErrorOrNone(r, m, p, c.updateError);
  });
  r.Member("formError", [&](const json& m, const std::string& p) {
    c.formError = ErrorOrNone(r, m, p, c.formError);
  });
  // Two levels in one handler: `t` reads the two sets of values, one for each answer. It needs its
  // own Finish, since r.Finish checks just the names beside "tcf".
  r.Member("tcf", [&](const json& m, const std::string& p) {
    Reader t(m, p, r.source());
    t.Member("consent",
             [&](const json& mm, const std::string& pp) { ReadTcf(t, mm, pp, c.tcfConsent); });
    t.Member("noConsent",
             [&](const json& mm, const std::string& pp) { ReadTcf(t, mm, pp, c.tcfNoConsent); });
    t.Finish();
  });
  r.Finish();
}

void ReadReadiness(const Reader& parent, const json& v, const std::string& path,
                   ReadinessProfile& s) {
  Reader r(v, path, parent.source());
  r.Member("ready", [&](const json& m, const std::string& p) { s.ready = Bool(r, m, p); });
  r.Member("delay", [&](const json& m, const std::string& p) { s.delay = Seconds(r, m, p); });
  r.Finish();
}

void ReadRemoteConfig(const Reader& parent, const json& v, const std::string& path,
                      RemoteConfigProfile& c) {
  Reader r(v, path, parent.source());
  r.Member("status", [&](const json& m, const std::string& p) {
    c.success = Choice(r, m, p, {"success", "failure"}) == 0;
  });
  r.Member("delay", [&](const json& m, const std::string& p) { c.delay = Seconds(r, m, p); });
  // The payload is stored as it is, with its keys and values unchecked. It replaces the old one
  // whole: a file that gives only {"AdsSettings": {"ShowInternetPopup": false}} also drops the
  // default NextInterstitialDelay of 180.
  r.Member("payload", [&](const json& m, const std::string& p) {
    if (!m.is_object()) r.Fail(p, "must be an object of key to value, not " + Shown(m));
    c.payload = m;
  });
  r.Finish();
}

void ReadRemoteSettings(const Reader& parent, const json& v, const std::string& path,
                        RemoteSettingsProfile& s) {
  Reader r(v, path, parent.source());
  r.Member("texts", [&](const json& m, const std::string& p) {
    if (!m.is_object()) r.Fail(p, "must be an object of key to text, not " + Shown(m));
    // Filled apart and then moved in, so keys from the defaults or an earlier file do not survive
    // beside the new ones.
    std::map<std::string, std::string> texts;
    for (const auto& [key, text] : m.items()) texts[key] = Text(r, text, p + "." + key);
    s.texts = std::move(texts);
  });
  r.Finish();
}

void ReadReview(const Reader& parent, const json& v, const std::string& path, ReviewProfile& rv) {
  Reader r(v, path, parent.source());
  // Negative codes are allowed here and in "launchError".
  r.Member("requestError", [&](const json& m, const std::string& p) {
    rv.requestError = Int(r, m, p, kIntMin, kIntMax);
  });
  r.Member("launchError", [&](const json& m, const std::string& p) {
    rv.launchError = Int(r, m, p, kIntMin, kIntMax);
  });
  r.Member("requestDelay",
           [&](const json& m, const std::string& p) { rv.requestDelay = Seconds(r, m, p); });
  r.Member("sheetSeconds",
           [&](const json& m, const std::string& p) { rv.sheetSeconds = SecondsOrNever(r, m, p); });
  r.Finish();
}

void ReadOsBridge(const Reader& parent, const json& v, const std::string& path,
                  OsBridgeProfile& o) {
  Reader r(v, path, parent.source());
  // Null means the identifier cannot be had. An empty text is different: it is stored as an
  // identifier that is present.
  r.Member("advertisingId", [&](const json& m, const std::string& p) {
    if (m.is_null())
      o.advertisingId.reset();
    else
      o.advertisingId = Text(r, m, p);
  });
  r.Member("wifiPicker",
           [&](const json& m, const std::string& p) { o.wifiPicker = Bool(r, m, p); });
  r.Finish();
}

void ReadWeb(const Reader& parent, const json& v, const std::string& path, WebProfile& w) {
  Reader r(v, path, parent.source());
  r.Member("backend", [&](const json& m, const std::string& p) {
    w.simulated = Choice(r, m, p, {"simulated", "curl"}) == 0;
  });
  r.Member("latency", [&](const json& m, const std::string& p) { w.latency = Seconds(r, m, p); });
  r.Member("sites", [&](const json& m, const std::string& p) {
    if (!m.is_object()) r.Fail(p, "must be an object of address prefix to folder, not " + Shown(m));
    // As with the remote texts, a new map replaces the old one, so a file that gives "sites" must
    // repeat the promo entry to keep it.
    std::map<std::string, std::string> sites;
    for (const auto& [prefix, folder] : m.items()) {
      sites[prefix] = Text(r, folder, p + "." + prefix);
      // Takes what stands before the first ':'; without one, find returns npos and substr gives
      // the whole prefix, which then matches neither scheme. "https:/x" has the right scheme but
      // fails the "://" test.
      const std::string scheme = prefix.substr(0, prefix.find(':'));
      if ((scheme != "http" && scheme != "https") || prefix.find("://") == std::string::npos)
        r.Fail(p + "." + prefix, "must be an http or https address prefix");
    }
    w.sites = std::move(sites);
  });
  r.Member("failures", [&](const json& m, const std::string& p) {
    if (!m.is_object()) r.Fail(p, "must be an object of address to failure, not " + Shown(m));
    std::map<std::string, WebFailureProfile> failures;
    for (const auto& [address, failure] : m.items()) {
      const std::string at = p + "." + address;
      Reader f(failure, at, r.source());
      // Starts with status 0 and no error text for every address, so nothing is carried over from
      // an earlier failure for it.
      WebFailureProfile out;
      // The range starts at 100, which keeps 0 free to mean that no status was given.
      f.Member("status", [&](const json& mm, const std::string& pp) {
        out.status = Int(f, mm, pp, 100, 599);
      });
      f.Member("error",
               [&](const json& mm, const std::string& pp) { out.error = Text(f, mm, pp); });
      f.Finish();
      // True when both or neither are given. {"status": 404} compares false with true and passes;
      // {} compares true with true, and a status with an error text compares false with false, so
      // both are refused. {"error": ""} counts as {}.
      if ((out.status == 0) == out.error.empty())
        r.Fail(at, "must give either \"status\" (an HTTP status) or \"error\" (a text)");
      failures[address] = std::move(out);
    }
    w.failures = std::move(failures);
  });
  // Number includes its lower bound, so "more than 0" is set as a floor of a thousandth of a
  // second; 0 itself is refused.
  r.Member("connectTimeout", [&](const json& m, const std::string& p) {
    w.connectTimeout = Number(r, m, p, 0.001, 1e6, "a number of seconds, more than 0");
  });
  r.Member("lowSpeedTime",
           [&](const json& m, const std::string& p) { w.lowSpeedTime = Int(r, m, p, 1, 1000000); });
  r.Member("lowSpeedLimit", [&](const json& m, const std::string& p) {
    w.lowSpeedLimit = Int(r, m, p, 1, kIntMax);
  });
  r.Member("timeout", [&](const json& m, const std::string& p) {
    w.timeout = Number(r, m, p, 0.001, 1e6, "a number of seconds, more than 0");
  });
  r.Member("proxyFromEnvironment",
           [&](const json& m, const std::string& p) { w.proxyFromEnvironment = Bool(r, m, p); });
  r.Finish();
}

}  // namespace

void ApplyProfile(Profile& profile, const json& document, const std::string& source) {
  // All reading goes into this copy. A handler or Finish that fails leaves by exception before the
  // move at the end, so the caller's profile is either fully updated or untouched.
  Profile next = profile;
  // The empty path makes top-level names stand alone in errors, and a document that is not an
  // object is reported as "the document".
  Reader r(document, "", source);
  r.Member("device",
           [&](const json& m, const std::string& p) { ReadDevice(r, m, p, next.device); });
  r.Member("admob", [&](const json& m, const std::string& p) { ReadAdmob(r, m, p, next.admob); });
  r.Member("applovin",
           [&](const json& m, const std::string& p) { ReadAppLovin(r, m, p, next.applovin); });
  r.Member("consent",
           [&](const json& m, const std::string& p) { ReadConsent(r, m, p, next.consent); });
  r.Member("analytics",
           [&](const json& m, const std::string& p) { ReadReadiness(r, m, p, next.analytics); });
  r.Member("attribution",
           [&](const json& m, const std::string& p) { ReadReadiness(r, m, p, next.attribution); });
  r.Member("secondAnalytics", [&](const json& m, const std::string& p) {
    ReadReadiness(r, m, p, next.secondAnalytics);
  });
  r.Member("remoteConfig", [&](const json& m, const std::string& p) {
    ReadRemoteConfig(r, m, p, next.remoteConfig);
  });
  r.Member("remoteSettings", [&](const json& m, const std::string& p) {
    ReadRemoteSettings(r, m, p, next.remoteSettings);
  });
  r.Member("review",
           [&](const json& m, const std::string& p) { ReadReview(r, m, p, next.review); });
  r.Member("osBridge",
           [&](const json& m, const std::string& p) { ReadOsBridge(r, m, p, next.osBridge); });
  r.Member("web", [&](const json& m, const std::string& p) { ReadWeb(r, m, p, next.web); });
  // Has to come before the move: an unknown top-level member is found only here, after all the
  // known ones have been read.
  r.Finish();
  profile = std::move(next);
}

void ApplyProfileText(Profile& profile, std::string_view text, const std::string& source) {
  json document;
  // The try covers the parsing alone. Errors from ApplyProfile are ProfileErrors already and pass
  // through unchanged.
  try {
    document = engine::ParseJsonInput(text);
  } catch (const engine::JsonInputError& e) {
    // The parser's path becomes member(), so callers find the place of a syntax error the same way
    // as that of a bad value.
    throw ProfileError("profile " + source + " is " + e.Describe(), e.PathText());
  }
  ApplyProfile(profile, document, source);
}

// Files apply in order, so for a member given twice the later file wins. No files give the plain
// defaults, and one bad file throws away the whole result.
Profile LoadProfile(const std::vector<std::filesystem::path>& files) {
  Profile profile;
  for (const auto& file : files) {
    std::error_code ec;
    // Checked apart because on some systems a folder can be opened like a file and fails only when
    // read. With the error code a missing path does not throw here; it gives false and is reported
    // below.
    if (std::filesystem::is_directory(file, ec))
      throw ProfileError("profile " + file.string() + " cannot be read: it is a folder", "");
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    // Catches a file that did not open. An empty file gets past this, because inserting an empty
    // buffer sets the fail bit on `text` and not on `in`; its empty text then goes to the parser.
    if (!in || in.bad()) throw ProfileError("profile " + file.string() + " cannot be read", "");
    ApplyProfileText(profile, text.str(), file.string());
  }
  return profile;
}

}  // namespace services
