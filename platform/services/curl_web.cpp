// Downloads through libcurl.
#include "platform/services/curl_web.h"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <mutex>

namespace services {

namespace {

constexpr const char* kUserAgent = "Dovrenna/0.1";

// libcurl's global state is made once, before any transfer thread uses it.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  std::size_t maxBytes = 0;
  bool over = false;
  std::stop_token stop;
};

// Counts the bytes as they arrive: past the cap the transfer ends at once.
std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (bytes > sink.maxBytes - sink.body.size()) {
    sink.over = true;
    return 0;
  }
  sink.body.append(data, bytes);
  return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Sink*>(user)->stop.stop_requested() ? 1 : 0;
}

long Milliseconds(double seconds) {
  return static_cast<long>(std::ceil(seconds * 1000));
}

std::string OverCap(std::size_t maxBytes) {
  return "the answer is larger than " + std::to_string(maxBytes) + " bytes";
}

WebResponse Fetch(const WebProfile& profile, const std::string& url, std::size_t maxBytes,
                  std::stop_token stop) {
  if (!IsWebAddress(url)) return {0, {}, "only http and https addresses are fetched"};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return {0, {}, "the download library cannot start a transfer"};
  Sink sink{.maxBytes = maxBytes, .stop = std::move(stop)};
  char errors[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(WebDownload::kMaxRedirects));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(profile.connectTimeout));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, Milliseconds(profile.timeout));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(profile.lowSpeedLimit));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(profile.lowSpeedTime));
  // An empty proxy turns off the http_proxy/https_proxy/all_proxy variables.
  if (!profile.proxyFromEnvironment) curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);

  const CURLcode result = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  WebResponse response;
  response.status = static_cast<int>(status);
  if (sink.over || result == CURLE_FILESIZE_EXCEEDED) {
    response.error = OverCap(maxBytes);
  } else if (result == CURLE_ABORTED_BY_CALLBACK && sink.stop.stop_requested()) {
    response.error = "cancelled";
  } else if (result != CURLE_OK) {
    response.error = errors[0] != '\0' ? errors : curl_easy_strerror(result);
  } else if (status < 200 || status > 299) {
    response.error = "HTTP " + std::to_string(status);
  } else {
    response.body = std::move(sink.body);
  }
  return response;
}

}  // namespace

CurlWebDownload::CurlWebDownload(const WebProfile& profile, EventLog& events)
    : profile_(profile), events_(events) {
  InitCurlOnce();
}

CurlWebDownload::~CurlWebDownload() {
  Stop();
}

std::shared_ptr<const WebRequest> CurlWebDownload::Get(const std::string& url,
                                                       std::size_t maxBytes) {
  auto request = std::make_shared<WebRequest>();
  std::lock_guard lock(mutex_);
  if (stopped_) {
    request->Finish({0, {}, "cancelled"});
    return request;
  }
  // Finished transfers are joined here, so the list holds only those still running.
  transfers_.remove_if([](const Transfer& t) { return t.finished->load(); });
  Transfer& transfer = transfers_.emplace_back();
  transfer.thread = std::jthread(
      [this, url, maxBytes, request, finished = transfer.finished](std::stop_token stop) {
        Run(std::move(stop), url, maxBytes, request);
        finished->store(true);
      });
  return request;
}

void CurlWebDownload::Run(std::stop_token stop, const std::string& url, std::size_t maxBytes,
                          const std::shared_ptr<WebRequest>& request) {
  const auto start = std::chrono::steady_clock::now();
  WebResponse response = Fetch(profile_, url, maxBytes, std::move(stop));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  events_.Append("web", "Get",
                 {{"url", RedactedAddress(url)},
                  {"outcome", response.ok() ? "ok" : response.error},
                  {"status", response.status},
                  {"bytes", response.body.size()},
                  {"seconds", std::round(took.count() * 1000) / 1000}});
  request->Finish(std::move(response));
}

void CurlWebDownload::Stop() {
  std::list<Transfer> running;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    running.swap(transfers_);
  }
  for (auto& transfer : running) transfer.thread.request_stop();
  // `running` goes here: each jthread joins as it is destroyed.
}

}  // namespace services
