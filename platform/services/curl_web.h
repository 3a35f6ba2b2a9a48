// Real downloads over HTTP and HTTPS through libcurl, each on a thread of its own: only http
// and https (after redirects too, at most WebDownload::kMaxRedirects), the request's size cap
// counted as the bytes arrive, the profile's time-outs, no cookies and no proxy from the
// environment unless the profile asks for it. Every request goes to the event log (the
// address without query values, the outcome, the bytes and the time), never its body.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/services/event_log.h"
#include "platform/services/profile.h"
#include "platform/services/web_download.h"

namespace services {

// An option of libcurl that keeps a transfer to what this service fetches.
struct CurlOption {
  const char* name;  // "CURLOPT_PROTOCOLS_STR"
  int option;        // libcurl's number for it
  std::variant<long, const char*> value;
};
// The options that hold every transfer to http and https, after redirects too, and to at most
// WebDownload::kMaxRedirects redirects.
const std::vector<CurlOption>& RestrictingOptions();
// Sets each restricting option through `set`, which answers libcurl's result (0: taken). The
// name of the first option not taken (a libcurl too old for it, say), or empty: a transfer
// whose restrictions did not all take must not run.
std::string RestrictTransfer(const std::function<int(const CurlOption&)>& set);

class CurlWebDownload final : public WebDownload {
 public:
  CurlWebDownload(const WebProfile& profile, EventLog& events);
  // Stops: no request finishes after it.
  ~CurlWebDownload() override;
  CurlWebDownload(const CurlWebDownload&) = delete;
  CurlWebDownload& operator=(const CurlWebDownload&) = delete;

  std::shared_ptr<const WebRequest> Get(const std::string& url, std::size_t maxBytes) override;

  // Waits until every transfer started so far has finished (a run on a virtual clock waits so
  // at the end of every frame: a download takes no game time there).
  void WaitForTransfers();

  // Ends every running transfer (they finish as "cancelled") and joins their threads; later
  // requests finish at once as cancelled. Idempotent.
  void Stop();

 private:
  struct Transfer {
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread;
  };
  void Run(std::stop_token stop, const std::string& url, std::size_t maxBytes,
           const std::shared_ptr<WebRequest>& request);

  const WebProfile profile_;
  EventLog& events_;
  std::mutex mutex_;
  std::list<Transfer> transfers_;
  bool stopped_ = false;
};

}  // namespace services
