// Real downloads over HTTP and HTTPS through libcurl, each on a thread of its own: only http
// and https (after redirects too, at most WebDownload::kMaxRedirects), the request's size cap
// counted as the bytes arrive, the profile's time-outs, no cookies and no proxy from the
// environment unless the profile asks for it. Every request goes to the event log (the
// address without query values, the outcome, the bytes and the time), never its body.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/services/event_log.h"
#include "platform/services/profile.h"
#include "platform/services/web_download.h"

namespace services {

class CurlWebDownload final : public WebDownload {
 public:
  CurlWebDownload(const WebProfile& profile, EventLog& events);
  // Stops: no request finishes after it.
  ~CurlWebDownload() override;
  CurlWebDownload(const CurlWebDownload&) = delete;
  CurlWebDownload& operator=(const CurlWebDownload&) = delete;

  std::shared_ptr<const WebRequest> Get(const std::string& url, std::size_t maxBytes) override;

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
