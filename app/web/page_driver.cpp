// The page's part of a run.
#include "app/web/page_driver.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"
#include "platform/web/web_backend.h"

namespace app {

namespace {

// Ties a run to the browser page through the calls its frame loop makes. Begin puts a tab-opening
// bridge in front of the world's OS bridge and End takes it out again; in between, BeforeFrame
// passes on network changes and notes the start time from which AfterFrame works out the frame's
// cost. Times are filed under the scene last given to Arrived, and FrameTimes sums them up on
// request.
constexpr std::size_t kKeptFrames = 20000;

// Drops the oldest half once 20000 values are held, so the next one leaves 10001. Cutting by
// halves keeps the costly shift at the front of the vector rare.
void Keep(std::vector<float>& ms, double value) {
  if (ms.size() >= kKeptFrames) ms.erase(ms.begin(), ms.begin() + kKeptFrames / 2);
  ms.push_back(static_cast<float>(value));
}

// Needs at least one value, which FrameTimes checks first. It sorts its own copy, so the stored
// order by age survives; at(0.5) of four values picks index 2, the upper middle one.
nlohmann::json Summary(std::vector<float> ms) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (float v : ms) sum += v;
  const auto at = [&](double share) {
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * ms.size()))];
  };
  return {{"frames", ms.size()},
          {"mean", sum / ms.size()},
          {"median", at(0.5)},
          {"p95", at(0.95)},
          {"max", ms.back()}};
}

}  // namespace

// The OS bridge the game sees in the page: the simulated one (which logs and checks every
// address), and a new tab for each address it lets through. The tab gets no hold on the page.
class PageDriver::TabOpener final : public services::OsBridge {
 public:
  explicit TabOpener(services::OsBridge& inner) : inner_(inner) {}
  services::OsBridge& inner() { return inner_; }

  void OpenUrl(const std::string& address) override {
    inner_.OpenUrl(address);
    // The inner bridge gives no verdict back, so the address is tested here as well before the
    // browser is asked.
    if (!services::IsOpenableAddress(address)) return;
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); },
                       address.c_str());
  }
  void ShowToast(const std::string& message, bool isLong) override {
    inner_.ShowToast(message, isLong);
  }
  bool OpenWifiPicker() override { return inner_.OpenWifiPicker(); }
  void LogMessage(const std::string& message) override { inner_.LogMessage(message); }
  void LogWarning(const std::string& message) override { inner_.LogWarning(message); }
  void LogError(const std::string& message) override { inner_.LogError(message); }
  std::optional<std::string> GetAdvertisingId() override { return inner_.GetAdvertisingId(); }

 private:
  services::OsBridge& inner_;
};

PageDriver::PageDriver() = default;
PageDriver::~PageDriver() = default;

void PageDriver::Begin(FrameContext& frame) {
  world_ = &frame.world;
  if (auto* bridge = frame.world.service<services::OsBridge>()) {
    tabs_ = std::make_unique<TabOpener>(*bridge);
    frame.world.SetService<services::OsBridge>(tabs_.get());
  }
}

void PageDriver::Arrived(FrameContext&, const std::string& scene) {
  scene_ = scene;
}

std::optional<RunEnd> PageDriver::BeforeFrame(FrameContext& frame) {
  if (const bool online = web::WebBackend::Online(); online != browserOnline_) {
    browserOnline_ = online;
    if (frame.hooks.setNetwork) frame.hooks.setNetwork(online);
  }
  frameStart_ = emscripten_get_now();
  // The first frame has no earlier start to measure from, so it adds no interval.
  if (lastStart_ >= 0) Keep(interval_[scene_], frameStart_ - lastStart_);
  lastStart_ = frameStart_;
  return std::nullopt;
}

std::optional<RunEnd> PageDriver::AfterFrame(FrameContext&) {
  if (frameStart_ >= 0) Keep(work_[scene_], emscripten_get_now() - frameStart_);
  return std::nullopt;
}

std::string PageDriver::End(FrameContext& frame) {
  // Puts the inner bridge back only if the wrapper is still the one registered; a bridge set since
  // Begin is left alone.
  if (tabs_ && frame.world.service<services::OsBridge>() == tabs_.get())
    frame.world.SetService<services::OsBridge>(&tabs_->inner());
  world_ = nullptr;
  return {};
}

nlohmann::json PageDriver::FrameTimes() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [scene, ms] : work_) {
    if (scene.empty() || ms.empty()) continue;
    out[scene]["work"] = Summary(ms);
    if (auto it = interval_.find(scene); it != interval_.end() && !it->second.empty())
      out[scene]["interval"] = Summary(it->second);
  }
  return out;
}

}  // namespace app
