// The icons a launch could not fetch. A missing icon is fetched again at a later pass, but a
// broken one (an error page, a body past the cap, a server that never ends) must not cost a
// child's data plan a request every rotation step: each failure of an icon, a position of a
// catalogue version, makes it wait longer before the next try, an icon is tried a few times a
// launch at most, and past a number of failures in all no missing icon is fetched again until
// the next launch. Each cause of an icon's failures is to be logged once.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace promo {

class IconFailures {
 public:
  // Game seconds after an icon's first failure before it is tried again; each further
  // failure waits kWaitGrowth times as long.
  static constexpr double kFirstWait = 30;
  static constexpr double kWaitGrowth = 4;
  // Tries of one icon a launch, the first one included.
  static constexpr int kTriesPerIcon = 3;
  // Failures of all icons a launch, after which none is fetched again.
  static constexpr int kFailuresPerLaunch = 12;

  // What a failure means for the log.
  struct Failure {
    bool newCause = false;     // the icon has not failed this way before in this launch
    bool lastTry = false;      // the icon is not tried again in this launch
    bool launchSpent = false;  // this failure used up the launch's failures
  };

  // Whether the icon in `file` of catalogue `version` may be fetched at game time `now`.
  bool MayFetch(const std::filesystem::path& file, int version, double now) const;
  Failure Failed(const std::filesystem::path& file, int version, const std::string& cause,
                 double now);
  // The icon is kept: its failures are forgotten.
  void Succeeded(const std::filesystem::path& file);

 private:
  struct Icon {
    int version = 0;
    int failures = 0;
    double retryAt = 0;
    std::set<std::string> causes;
  };
  std::map<std::filesystem::path, Icon> icons_;
  int failures_ = 0;
};

}  // namespace promo
