// The web download facility: plain GET requests of http and https addresses, answered on the
// service's own thread with the status, the bytes or an error text.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace services {

// What a finished request got. `error` is empty exactly when the answer is usable: a 2xx
// status with a body within the request's size cap. Otherwise it says why in one line (a
// refused address, a transport failure, a time-out, a body over the cap, "HTTP 404"), and
// `body` is empty.
struct WebResponse {
  int status = 0;  // the HTTP status of the last answer; 0 when none came
  std::string body;
  std::string error;
  bool ok() const { return error.empty(); }
};

// A request finishes once, on the service's thread; a step-wise routine polls IsDone.
class WebRequest {
 public:
  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  // Valid once done.
  const WebResponse& Response() const { return response_; }
  // The service finishes the request; later calls are ignored.
  void Finish(WebResponse response) {
    std::lock_guard lock(mutex_);
    if (done_.load(std::memory_order_relaxed)) return;
    response_ = std::move(response);
    done_.store(true, std::memory_order_release);
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> done_{false};
  WebResponse response_;  // written once, before done_ is set
};

class WebDownload {
 public:
  // The default size cap (a catalogue) and the one for a picture.
  static constexpr std::size_t kDefaultMaxBytes = 2u << 20;
  static constexpr std::size_t kIconMaxBytes = 1u << 20;
  // Redirects followed at most; each must lead to http or https again.
  static constexpr int kMaxRedirects = 3;

  virtual ~WebDownload() = default;
  // Starts a GET of `url`; never throws for a bad address (the request then finishes with
  // its error). A body larger than `maxBytes` ends the transfer with an error.
  virtual std::shared_ptr<const WebRequest> Get(const std::string& url,
                                                std::size_t maxBytes = kDefaultMaxBytes) = 0;
};

// The address as the event log shows it: no user name or password, no fragment, and the
// query's parameter names without their values ("https://h/p?id=&lang=").
std::string RedactedAddress(std::string_view url);
// The address without its query and fragment ("https://h/p"), the key of the simulation.
std::string AddressWithoutQuery(std::string_view url);
// Whether the address is one the service fetches: http or https, with a host.
bool IsWebAddress(std::string_view url);

}  // namespace services
