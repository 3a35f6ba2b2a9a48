// The simulated web.
#include "platform/services/simulated_web.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

namespace services {

namespace {

// Serves GET requests from local files chosen by address prefix. Get queues the work for after the
// profile's latency; on the worker thread Answer checks the scheme, the network and the configured
// failures in that order, then asks FileFor for a path and reads the file. PlainName refuses path
// parts such as ".." that would climb out of a site's folder, and HostOf supplies the host for
// error texts and for telling an unknown host from a missing page.
bool PlainName(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (const char ch : part) {
    // std::isalnum is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes.
    const auto c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}

std::string HostOf(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return url;
  const auto end = url.find_first_of("/?#", start + 3);
  return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

}  // namespace

SimulatedWebDownload::SimulatedWebDownload(const WebProfile& profile, const SimulatedDevice& device,
                                           std::filesystem::path assetRoot,
                                           SimulationContext context)
    : profile_(profile),
      device_(device),
      assetRoot_(std::move(assetRoot)),
      context_(context),
      worker_("web", context.log) {}

SimulatedWebDownload::~SimulatedWebDownload() {
  worker_.Stop();
}

std::optional<std::filesystem::path> SimulatedWebDownload::FileFor(const std::string& url) const {
  const std::string address = AddressWithoutQuery(url);
  const std::string* folder = nullptr;
  std::size_t matched = 0;
  // The longest prefix wins whatever the order of the sites; >= instead of > lets an empty prefix
  // match when nothing longer does.
  for (const auto& [prefix, site] : profile_.sites)
    if (address.starts_with(prefix) && prefix.size() >= matched) {
      folder = &site;
      matched = prefix.size();
    }
  if (folder == nullptr) return std::nullopt;
  std::string_view rest = std::string_view(address).substr(matched);
  std::filesystem::path relative;
  // Splits the rest at each '/': "b/c.json" gives b, then c.json. A prefix without its closing
  // slash leaves "/b", whose empty first part is refused.
  while (true) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!PlainName(part)) return std::nullopt;
    relative /= std::string(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const std::filesystem::path base(*folder);
  // Without an asset folder a relative site names nothing (never the working folder).
  if (base.is_relative() && assetRoot_.empty()) return std::nullopt;
  return (base.is_absolute() ? base : assetRoot_ / base) / relative;
}

WebResponse SimulatedWebDownload::Answer(const std::string& url, std::size_t maxBytes) const {
  if (!IsWebAddress(url)) return {0, {}, "only http and https addresses are fetched"};
  if (!device_.networkReachable())
    return {0, {}, "Could not resolve host: " + HostOf(url) + " (the device is offline)"};
  if (auto it = profile_.failures.find(AddressWithoutQuery(url)); it != profile_.failures.end()) {
    // A nonzero status makes the failure an HTTP answer; status 0 stands for a transport failure
    // with the profile's own text.
    if (it->second.status != 0)
      return {it->second.status, {}, "HTTP " + std::to_string(it->second.status)};
    return {0, {}, it->second.error};
  }
  const auto file = FileFor(url);
  if (!file) {
    bool knownHost = false;
    for (const auto& [prefix, site] : profile_.sites)
      knownHost = knownHost || HostOf(prefix) == HostOf(url);
    if (!knownHost) return {0, {}, "Could not resolve host: " + HostOf(url)};
    return {404, {}, "HTTP 404"};
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*file, ec)) return {404, {}, "HTTP 404"};
  const auto size = std::filesystem::file_size(*file, ec);
  if (ec) return {500, {}, "HTTP 500"};
  // Checked before reading, so a file found too large is not loaded; a body of exactly maxBytes
  // passes.
  if (size > maxBytes)
    return {200, {}, "the answer is larger than " + std::to_string(maxBytes) + " bytes"};
  std::ifstream in(*file, std::ios::binary);
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets the fail state without end-of-file, so it gives 500 and not an empty page.
  if (!in && !in.eof()) return {500, {}, "HTTP 500"};
  return {200, std::move(body), {}};
}

std::shared_ptr<const WebRequest> SimulatedWebDownload::Get(const std::string& url,
                                                            std::size_t maxBytes) {
  auto request = std::make_shared<WebRequest>();
  const double latency = profile_.latency;
  // The network is looked at when the answer is due, not when the request is made.
  worker_.Post(context_.clock.Now() + latency, [this, request, url, maxBytes, latency] {
    WebResponse response = Answer(url, maxBytes);
    // Logged before Finish, which takes the body by move and lets a polling caller go on.
    context_.events.Append("web", "Get",
                           {{"url", RedactedAddress(url)},
                            {"outcome", response.ok() ? "ok" : response.error},
                            {"status", response.status},
                            {"bytes", response.body.size()},
                            {"seconds", latency}});
    request->Finish(std::move(response));
  });
  return request;
}

}  // namespace services
