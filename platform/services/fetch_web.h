// Real downloads in the browser, through the page's own fetching (XMLHttpRequest), which
// follows the page's rules: only http and https, the browser's cross-origin checks and its
// cache. Each request is started on the page's main thread (from another thread it is
// handed over), its bytes counted as they arrive against the request's cap (past it the
// transfer ends), with the profile's whole-transfer time-out. Every request goes to the
// event log as the native download's do: the address without query values, the outcome, the
// status, the bytes and the time, never the body. The browser follows redirects itself (to
// http and https only), so their number is not capped here.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/services/event_log.h"
#include "platform/services/profile.h"
#include "platform/services/web_download.h"

namespace services {

class FetchWebDownload final : public WebDownload {
 public:
  FetchWebDownload(const WebProfile& profile, EventLog& events);
  ~FetchWebDownload() override;
  FetchWebDownload(const FetchWebDownload&) = delete;
  FetchWebDownload& operator=(const FetchWebDownload&) = delete;

  std::shared_ptr<const WebRequest> Get(const std::string& url, std::size_t maxBytes) override;

  // Nothing to wait for: a page's fetches finish between its frames, from the page's own loop,
  // which a wait on its main thread would stop; and a page runs on the real clock, whose frames
  // never wait for downloads.
  void WaitForTransfers() {}

  // Ends every running transfer (they finish as "cancelled"); later requests finish at once
  // as cancelled. Idempotent; on the main thread.
  void Stop();

  struct Transfer;

 private:
  friend struct Transfer;
  void Start(std::unique_ptr<Transfer> transfer);
  void Finished(Transfer& transfer, WebResponse response);

  const WebProfile profile_;
  EventLog& events_;
  std::set<Transfer*> running_;  // main thread only
  bool stopped_ = false;
  // Transfers handed over from other threads hold this to know the service still exists.
  std::shared_ptr<FetchWebDownload*> self_;
};

}  // namespace services
