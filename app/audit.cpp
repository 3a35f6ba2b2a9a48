// The family audit of a run's event log.
#include "app/audit.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>

#include "monetization/ads/ads_manager.h"
#include "platform/engine/json_input.h"
#include "platform/services/event_log.h"

namespace app {

namespace {

using nlohmann::json;

// The rules' own figures, as the family programmes state them.
constexpr double kLaunchQuietSeconds = 60;  // no interstitial in a launch's first minute
// This and the next bound are inclusive, because the rules test with a strict "greater than": an
// ad closable after exactly 5 s passes and one after 5.1 s offends.
constexpr double kCloseWithinSeconds = 5;   // a full-screen ad can be closed this soon
constexpr double kGateWindowSeconds = 1;    // a passed gate lets one address out this soon
// The scenes of the play itself: the kitchen.
const std::set<std::string, std::less<>> kBakingScenes = {
    "Selection", "Scene2", "Scene3", "Scene4", "Scene5", "Scene6", "Scene7", "Scene8"};
constexpr std::size_t kShownPerRule = 20;  // offending lines printed per rule
constexpr std::size_t kShownText = 400;    // characters of a line printed

// A log line as the rules see it. ReadLines hands on only lines whose value is an object with a
// numeric t and textual svc and call, so the rules can look members up in value without testing
// its type again.
struct Line {
  std::size_t number = 0;
  std::string text;
  json value;
  double t = 0;
  std::string svc, call;
  bool Is(std::string_view s, std::string_view c) const { return svc == s && call == c; }
  bool IsAny(std::string_view s, std::initializer_list<std::string_view> calls) const {
    return svc == s && std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

// Gathers one rule's offences while the rule walks the lines. Offence copies the line's text,
// because the same lines are lent to the other rules as well.
class Verdict {
 public:
  explicit Verdict(std::string rule) { verdict_.rule = std::move(rule); }
  void Offence(const Line& line, std::string why) {
    verdict_.offences.push_back({line.number, std::move(why), line.text});
  }
  // Moves the verdict out, so it is called once, as the rule's last act; nothing useful is left in
  // the object afterwards.
  AuditVerdict Done() { return std::move(verdict_); }

 private:
  AuditVerdict verdict_;
};

// ---- Rule: every line is a service call --------------------------------------------------

std::vector<Line> ReadLines(std::istream& in, AuditVerdict& verdict, std::size_t& count) {
  // Each line ends up in just one of two places: the returned list, or the verdict's offences with
  // a reason. The count covers both kinds, so an offence's number is the line's place in the log
  // even when earlier lines were rejected.
  std::vector<Line> lines;
  std::string text;
  count = 0;
  while (std::getline(in, text)) {
    ++count;
    Line line;
    line.number = count;
    line.text = text;
    std::string why;
    try {
      line.value = engine::ParseJsonInput(text);
    } catch (const engine::JsonInputError& e) {
      why = e.Describe();
    }
    if (why.empty()) {
      // The order of these tests matters. contains comes before each [] because on a const json
      // object, [] needs the key to exist, and the object test comes first because the members are
      // looked up by name.
      const json& v = line.value;
      if (!v.is_object())
        why = "not a JSON object";
      else if (!v.contains("t") || !v["t"].is_number())
        why = "no number \"t\"";
      else if (!v.contains("svc") || !v["svc"].is_string())
        why = "no text \"svc\"";
      else if (!v.contains("call") || !v["call"].is_string())
        why = "no text \"call\"";
    }
    if (!why.empty()) {
      verdict.offences.push_back({line.number, why, text});
      continue;
    }
    // The conversions below cannot throw a type error, since the checks above have settled all
    // three types.
    line.t = line.value["t"].get<double>();
    line.svc = line.value["svc"].get<std::string>();
    line.call = line.value["call"].get<std::string>();
    lines.push_back(std::move(line));
  }
  return lines;
}

// ---- Rule: ad requests marked for children -------------------------------------------------

// The member, when it is there and a boolean.
std::optional<bool> Flag(const json& line, const char* member) {
  // A missing member and one of another type give the same empty result, so a caller comparing
  // with true treats "true" in quotes like an absent flag.
  const auto it = line.find(member);
  if (it == line.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Gives the member's text, or an empty string when it is missing or not a string. Callers
// therefore cannot tell an empty text from an absent one.
std::string Text(const json& line, const char* member) {
  const auto it = line.find(member);
  return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Walks the log in order, carrying the consent last applied, and judges each request against the
// consent in force at that moment. A later change does not alter the verdict on earlier requests.
// All faults of one request are joined into a single offence, so the number of offences is the
// number of offending lines.
AuditVerdict AdRequests(const std::vector<Line>& lines) {
  const std::string rating =
      services::AdContentRatingName(monetization::AdsManager::kFamilyContentRating);
  Verdict verdict("every ad request is child-directed, under age, rated " + rating +
                  " and personalised as consent says");
  // What consent says is what the game last applied to the networks.
  std::optional<bool> consent;
  for (const Line& line : lines) {
    if (line.Is("applovin", "SetHasUserConsent")) {
      // A consent call without a boolean "consent" empties the state again, and the requests after
      // it are then reported as having no consent applied.
      consent = Flag(line.value, "consent");
      continue;
    }
    const bool admob = line.IsAny(
        "admob", {"LoadBannerView", "LoadInterstitialAd", "LoadRewardedAd", "LoadAppOpenAd"});
    const bool applovin = line.IsAny(
        "applovin", {"CreateBanner", "RefreshBanner", "LoadInterstitial", "LoadRewardedAd"});
    if (!admob && !applovin) continue;
    std::vector<std::string> faults;
    // Comparing an optional with true is also unequal when the optional is empty, so a missing
    // flag is a fault just like a false one.
    const auto mark = [&](const char* member) {
      if (Flag(line.value, member) != true)
        faults.push_back("\"" + std::string(member) + "\" is not true");
    };
    if (admob) {
      mark("tagForChildDirectedTreatment");
      mark("tagForUnderAgeOfConsent");
    } else {
      mark("isChildDirected");
      mark("isAgeRestrictedUser");
    }
    if (Text(line.value, "maxAdContentRating") != rating)
      faults.push_back("\"maxAdContentRating\" is not \"" + rating + "\"");
    // The order of the branches matters: the two below dereference consent, which must hold a
    // value by then. For AppLovin, the request's flag is compared as an optional, so a missing
    // "hasUserConsent" differs from either answer and is a fault.
    if (!consent) {
      faults.push_back("no consent had been applied before it");
    } else if (admob) {
      // The conditional mixes a member with a temporary, so it yields a new json value. The
      // reference keeps that value alive to the end of the block.
      const json& extras = line.value.contains("extras") ? line.value["extras"] : json();
      const std::string npa = extras.is_object() ? Text(extras, "npa") : std::string();
      // The two run opposite ways: consent given expects "0", consent refused expects "1". The
      // value must be text; a number 1 reads as empty through Text and is reported as missing.
      const std::string expected = *consent ? "0" : "1";
      if (npa != expected)
        faults.push_back("\"npa\" is " +
                         (npa.empty() ? std::string("missing") : "\"" + npa + "\"") +
                         " where consent says \"" + expected + "\"");
    } else if (Flag(line.value, "hasUserConsent") != consent) {
      faults.push_back(std::string("\"hasUserConsent\" is not ") + (*consent ? "true" : "false") +
                       " as consent says");
    }
    if (faults.empty()) continue;
    std::string why = faults.front();
    for (std::size_t i = 1; i < faults.size(); ++i) why += "; " + faults[i];
    verdict.Offence(line, why);
  }
  return verdict.Done();
}

// ---- Rule: no app-open ad ----------------------------------------------------------------

AuditVerdict AppOpen(const std::vector<Line>& lines) {
  Verdict verdict("no app-open ad was requested or shown");
  for (const Line& line : lines) {
    if (line.Is("admob", "LoadAppOpenAd")) verdict.Offence(line, "an app-open ad was requested");
    if (line.Is("admob", "ShowAppOpenAd")) verdict.Offence(line, "an app-open ad was shown");
  }
  return verdict.Done();
}

// ---- Rule: no interstitial at the start of a launch -----------------------------------------

AuditVerdict EarlyInterstitials(const std::vector<Line>& lines) {
  Verdict verdict(
      "no interstitial was shown in a launch's first minute or before the first "
      "baking scene");
  // Once a baking scene has become active this stays true to the end of the log, even if the
  // player returns to another scene. It starts false for each log, which is why each launch is
  // audited on its own.
  bool baking = false;
  for (const Line& line : lines) {
    if (line.Is("app", "SceneActive") && kBakingScenes.contains(Text(line.value, "scene")))
      baking = true;
    if (!line.Is("admob", "ShowInterstitialAd") && !line.Is("applovin", "ShowInterstitial"))
      continue;
    // Both conditions must be met on their own. An ad at 75 s with no baking scene yet still
    // offends, and so does one at 40 s inside Scene3; at exactly 60 s the quiet minute is over.
    const bool early = line.t < kLaunchQuietSeconds;
    if (early && !baking)
      verdict.Offence(line,
                      "shown within the launch's first minute and before the first baking scene");
    else if (early)
      verdict.Offence(line, "shown within the launch's first minute");
    else if (!baking)
      verdict.Offence(line, "shown before the first baking scene");
  }
  return verdict.Done();
}

// ---- Rule: full-screen ads close quickly ----------------------------------------------------

AuditVerdict Closable(const std::vector<Line>& lines) {
  Verdict verdict("every full-screen ad could be closed within 5 s of showing");
  for (const Line& line : lines) {
    if (!line.IsAny("admob", {"ShowInterstitialAd", "ShowRewardedAd", "ShowAppOpenAd"}) &&
        !line.IsAny("applovin", {"ShowInterstitial", "ShowRewardedAd"}))
      continue;
    // Silence counts against the ad: without a numeric "closableAfter" the line offends, since
    // nothing shows that the limit was kept.
    const auto it = line.value.find("closableAfter");
    if (it == line.value.end() || !it->is_number())
      verdict.Offence(line, "it does not say when it could be closed");
    else if (it->get<double>() > kCloseWithinSeconds)
      verdict.Offence(line, "it could be closed only after " + it->dump() + " s");
  }
  return verdict.Done();
}

// ---- Rule: no secrets ---------------------------------------------------------------------

bool Hex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// An advertising identifier: 8-4-4-4-12 hexadecimal digits.
bool HasAdvertisingId(std::string_view text) {
  static constexpr int kGroups[] = {8, 4, 4, 4, 12};
  // Tries each start position, so an identifier inside a longer text is found too. The groups hold
  // 32 digits and four hyphens, 36 characters in all. The bound is written as start + 36 because
  // size() - 36 would wrap round for shorter texts.
  for (std::size_t start = 0; start + 36 <= text.size(); ++start) {
    std::size_t at = start;
    bool match = true;
    for (std::size_t g = 0; g < 5 && match; ++g) {
      for (int i = 0; i < kGroups[g] && match; ++i) match = Hex(text[at++]);
      // Only the first four groups are followed by a hyphen; what comes after the twelfth digit of
      // the last group is not looked at.
      if (match && g < 4) match = text[at++] == '-';
    }
    if (match) return true;
  }
  return false;
}

// A hashed test-device id: 32 hexadecimal digits in a row.
bool HasHashedId(std::string_view text) {
  std::size_t run = 0;
  for (const char c : text) {
    // Any other character starts the run again. A hyphenated 8-4-4-4-12 identifier therefore has
    // no run longer than 12 of its own and is left to HasAdvertisingId, while a longer hexadecimal
    // run also counts here.
    run = Hex(c) ? run + 1 : 0;
    if (run >= 32) return true;
  }
  return false;
}

// A member that names a secret may only say whether there is one.
bool NamesSecret(std::string_view name) {
  std::string lower;
  // The name is lowered and then searched for each word anywhere in it, so "testDeviceIds" matches
  // through "testdevice". The words in the list below must be in lower case to match at all. The
  // cast to unsigned char is needed because tolower is undefined for negative values.
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* secret : {"sdkkey", "advertisingid", "testdevice", "idfa", "gaid"})
    if (lower.find(secret) != std::string::npos) return true;
  return false;
}

// A flag, a number, null or one of the two fixed markers passes. Any other text fails, and so does
// an array or object, even an empty one.
bool SaysOnlyPresence(const json& value) {
  if (value.is_boolean() || value.is_number() || value.is_null()) return true;
  return value.is_string() && (value == "(set)" || value == "(empty)");
}

// Walks the whole JSON value depth first and appends to found, never clearing it. Texts and member
// names are searched for identifier shapes; a member with a telling name is also judged by its
// value, whatever that looks like. The walk goes on into such a member, so one value can add
// several reasons.
void FindSecrets(const json& value, std::vector<std::string>& found) {
  const auto inText = [&](const std::string& text) {
    if (HasAdvertisingId(text)) found.push_back("an advertising identifier");
    if (HasHashedId(text)) found.push_back("a hashed test-device id");
  };
  if (value.is_string()) {
    inText(value.get<std::string>());
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      inText(key);
      if (NamesSecret(key) && !SaysOnlyPresence(member))
        found.push_back("\"" + key + "\" holds a value, not only whether it is set");
      FindSecrets(member, found);
    }
  } else if (value.is_array()) {
    for (const auto& member : value) FindSecrets(member, found);
  }
}

AuditVerdict Secrets(const std::vector<Line>& lines) {
  Verdict verdict("no advertising identifier, SDK key or test-device id appears in any line");
  for (const Line& line : lines) {
    std::vector<std::string> found;
    FindSecrets(line.value, found);
    if (found.empty()) continue;
    std::string why = found.front();
    // Equal reasons standing next to each other are written once: two advertising identifiers
    // followed by a hashed id give two reasons, not three.
    for (std::size_t i = 1; i < found.size(); ++i)
      if (found[i] != found[i - 1]) why += "; " + found[i];
    verdict.Offence(line, why);
  }
  return verdict.Done();
}

// ---- Rule: addresses only past the gate ------------------------------------------------------

AuditVerdict GatedAddresses(const std::vector<Line>& lines) {
  Verdict verdict("every address or Wi-Fi picker opened was preceded by a passed gate");
  // A queue rather than a single time, because several passes may be waiting at once. The times
  // are added in log order, so the front is the one that runs out first.
  std::deque<double> passes;  // passes not yet used, oldest first
  for (const Line& line : lines) {
    if (line.Is("gate", "Passed")) {
      passes.push_back(line.t);
      continue;
    }
    // The Wi-Fi picker is the system's settings: as much a way out of the game as a page.
    if (!line.IsAny("os", {"OpenUrl", "OpenWifiPicker"})) continue;
    while (!passes.empty() && line.t - passes.front() > kGateWindowSeconds) passes.pop_front();
    if (passes.empty()) {
      verdict.Offence(line, "no gate was passed for it");
      continue;
    }
    passes.pop_front();  // one pass lets one address out
  }
  return verdict.Done();
}

// What of a line is printed: at most kShownText characters, control characters as '?'.
std::string Shown(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, kShownText)) {
    // char may be signed, and then a byte of a non-ASCII character would be negative and fall
    // below 0x20. The unsigned copy keeps such bytes as they are in the output.
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7F) ? '?' : c;
  }
  if (text.size() > kShownText) out += "...";
  return out;
}

}  // namespace

bool AuditReport::holds() const {
  return std::all_of(verdicts.begin(), verdicts.end(),
                     [](const AuditVerdict& v) { return v.holds(); });
}

// Reads the stream once and runs the rules over the same parsed lines. ReadLines must come first,
// since it fills both the first verdict and the line count. The order of the pushes is part of the
// contract: PrintAudit matches the verdicts of different launches by position, so a rule must be
// added for all logs alike.
AuditReport AuditEventLog(std::istream& events) {
  AuditReport report;
  AuditVerdict readable;
  readable.rule = "every line is a service call (a JSON object with t, svc and call)";
  const std::vector<Line> lines = ReadLines(events, readable, report.lines);
  report.verdicts.push_back(std::move(readable));
  report.verdicts.push_back(AdRequests(lines));
  report.verdicts.push_back(AppOpen(lines));
  report.verdicts.push_back(EarlyInterstitials(lines));
  report.verdicts.push_back(Closable(lines));
  report.verdicts.push_back(Secrets(lines));
  report.verdicts.push_back(GatedAddresses(lines));
  return report;
}

void PrintAudit(const std::vector<LaunchAudit>& launches, std::ostream& out) {
  // The rule names and their number are taken from the first launch below, so there has to be one.
  if (launches.empty()) return;
  // broken counts rules, not launches: a rule broken in three launches adds one to it.
  std::size_t broken = 0, lines = 0;
  for (const LaunchAudit& launch : launches) lines += launch.report.lines;
  const std::size_t rules = launches.front().report.verdicts.size();
  for (std::size_t rule = 0; rule < rules; ++rule) {
    const std::string& name = launches.front().report.verdicts[rule].rule;
    std::size_t n = 0;
    for (const LaunchAudit& launch : launches) n += launch.report.verdicts[rule].offences.size();
    if (n == 0) {
      out << name << ": ok\n";
      continue;
    }
    ++broken;
    out << name << ": " << n << (n == 1 ? " offending line\n" : " offending lines\n");
    std::size_t shown = 0;
    for (const LaunchAudit& launch : launches)
      for (const AuditOffence& o : launch.report.verdicts[rule].offences) {
        if (shown++ == kShownPerRule) break;
        out << "  " << (launch.name.empty() ? "" : launch.name + " ") << "line " << o.line << ": "
            << o.why << ": " << Shown(o.text) << '\n';
      }
    if (n > kShownPerRule) out << "  ... and " << n - kShownPerRule << " more\n";
  }
  const std::string where =
      launches.size() == 1 ? std::string() : " in " + std::to_string(launches.size()) + " launches";
  if (broken == 0)
    out << "all " << rules << " rules hold" << where << " (" << lines << " lines)\n";
  else
    out << broken << " of " << rules << " rules do not hold" << where << " (" << lines
        << " lines)\n";
}

// Audits every log before printing any verdict, so a log that cannot be opened or read ends the
// run with 2 and leaves nothing on out. The file checks take an error_code, which turns a failed
// query into "not there" instead of an exception.
int RunAudit(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  constexpr const char* kProgram = "dovrenna: --audit: ";
  std::error_code ec;
  if (!fs::is_directory(dataDir, ec)) {
    err << kProgram << "there is no folder " << dataDir.string() << '\n';
    return 2;
  }
  const fs::path last = dataDir / "events.jsonl";
  if (!fs::is_regular_file(last, ec)) {
    err << kProgram << "there is no events.jsonl in " << dataDir.string()
        << " (a run with this data folder writes one)\n";
    return 2;
  }
  std::vector<fs::path> files = services::EarlierLaunchLogs(last);
  files.push_back(last);
  std::vector<LaunchAudit> launches;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      err << kProgram << file.string() << " cannot be opened\n";
      return 2;
    }
    LaunchAudit launch;
    // A lone log keeps an empty name, and PrintAudit then gives bare line numbers.
    if (files.size() > 1) launch.name = fs::relative(file, dataDir, ec).string();
    launch.report = AuditEventLog(in);
    // Reading stops at the end of the file and on a device error alike. Only bad() tells the
    // second from the first; without this check a half-read log would be judged as if it were
    // whole.
    if (in.bad()) {
      err << kProgram << "reading " << file.string() << " failed\n";
      return 2;
    }
    launches.push_back(std::move(launch));
  }
  if (files.size() == 1)
    out << "audit of " << last.string() << '\n';
  else
    out << "audit of " << last.string() << " and the " << files.size() - 1 << " earlier "
        << (files.size() == 2 ? "launch" : "launches") << " kept in "
        << services::EarlierLaunchFolder(last).string() << '\n';
  PrintAudit(launches, out);
  const bool holds = std::all_of(launches.begin(), launches.end(),
                                 [](const LaunchAudit& l) { return l.report.holds(); });
  return holds ? 0 : 1;
}

}  // namespace app
