// Downloads through the browser.
#include "platform/services/fetch_web.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <cmath>
#include <cstring>

namespace services {

namespace {

std::string OverCap(std::size_t maxBytes) {
  return "the answer is larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

// One request in flight: what it asked for and where its answer goes.
struct FetchWebDownload::Transfer {
  std::weak_ptr<FetchWebDownload*> service;
  std::string url;
  std::size_t maxBytes = 0;
  std::shared_ptr<WebRequest> request;
  double startMs = 0;
  emscripten_fetch_t* fetch = nullptr;
  bool over = false;     // the answer passed the cap: the transfer is being ended
  bool stopped = false;  // the service stopped it

  static Transfer& Of(emscripten_fetch_t* fetch) {
    return *static_cast<Transfer*>(fetch->userData);
  }

  static void Succeeded(emscripten_fetch_t* fetch) {
    Transfer& t = Of(fetch);
    WebResponse response;
    response.status = fetch->status;
    if (fetch->numBytes > t.maxBytes) {
      response.error = OverCap(t.maxBytes);
    } else if (fetch->status < 200 || fetch->status > 299) {
      response.error = "HTTP " + std::to_string(fetch->status);
    } else {
      response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    t.End(std::move(response));
  }

  static void Failed(emscripten_fetch_t* fetch) {
    Transfer& t = Of(fetch);
    WebResponse response;
    // Closing a transfer in flight reports it here with the status 65535.
    const bool closed = fetch->status == static_cast<unsigned short>(-1);
    response.status = closed ? 0 : fetch->status;
    if (t.over)
      response.error = OverCap(t.maxBytes);
    else if (t.stopped)
      response.error = "cancelled";
    else if (fetch->status >= 300 && !closed)
      response.error = "HTTP " + std::to_string(fetch->status);
    else if (fetch->readyState == 4 && fetch->status == 0)
      // The browser tells a script no more than this: no answer, or one it may not read.
      response.error = "the browser could not fetch it (no connection, or refused by the site)";
    else
      response.error = fetch->statusText[0] != '\0' ? fetch->statusText : "the transfer failed";
    t.End(std::move(response));
  }

  static void Progress(emscripten_fetch_t* fetch) {
    Transfer& t = Of(fetch);
    const auto announced = static_cast<std::size_t>(fetch->totalBytes);
    const auto arrived = static_cast<std::size_t>(fetch->dataOffset + fetch->numBytes);
    if (t.over || (announced <= t.maxBytes && arrived <= t.maxBytes)) return;
    t.over = true;
    // Not from inside the fetch's own callback: at the next turn of the page's loop.
    emscripten_async_call(
        [](void* f) { emscripten_fetch_close(static_cast<emscripten_fetch_t*>(f)); }, fetch, 0);
  }

  // The answer: logged, handed to the request, and the transfer forgotten (and freed).
  void End(WebResponse response) {
    const double seconds = (emscripten_get_now() - startMs) / 1000;
    auto alive = service.lock();
    FetchWebDownload* owner = alive ? *alive : nullptr;
    if (owner) {
      owner->events_.Append("web", "Get",
                            {{"url", RedactedAddress(url)},
                             {"outcome", response.ok() ? "ok" : response.error},
                             {"status", response.status},
                             {"bytes", response.body.size()},
                             {"seconds", std::round(seconds * 1000) / 1000}});
    }
    request->Finish(std::move(response));
    if (owner) {
      owner->running_.erase(this);
    }
    // The fetch frees itself once its callback returns only when closed; a finished one is
    // closed here (a close in flight is already under way and frees it).
    if (!over && !stopped && fetch->readyState == 4) {
      emscripten_fetch_t* done = fetch;
      emscripten_async_call(
          [](void* f) { emscripten_fetch_close(static_cast<emscripten_fetch_t*>(f)); }, done, 0);
    }
    delete this;
  }
};

FetchWebDownload::FetchWebDownload(const WebProfile& profile, EventLog& events)
    : profile_(profile), events_(events), self_(std::make_shared<FetchWebDownload*>(this)) {}

FetchWebDownload::~FetchWebDownload() {
  Stop();
}

std::shared_ptr<const WebRequest> FetchWebDownload::Get(const std::string& url,
                                                        std::size_t maxBytes) {
  auto request = std::make_shared<WebRequest>();
  if (!IsWebAddress(url)) {
    request->Finish({0, {}, "only http and https addresses are fetched"});
    return request;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->service = self_;
  transfer->url = url;
  transfer->maxBytes = maxBytes;
  transfer->request = request;
  if (emscripten_is_main_runtime_thread()) {
    Start(std::move(transfer));
  } else {
    // The page's fetching lives on its main thread; the service is found again there (it
    // may be gone by then: the request is cancelled).
    emscripten_async_run_in_main_runtime_thread(
        EM_FUNC_SIG_VI,
        +[](Transfer* raw) {
          std::unique_ptr<Transfer> t(raw);
          if (auto alive = t->service.lock()) {
            (*alive)->Start(std::move(t));
          } else {
            t->request->Finish({0, {}, "cancelled"});
          }
        },
        transfer.release());
  }
  return request;
}

void FetchWebDownload::Start(std::unique_ptr<Transfer> transfer) {
  if (stopped_) {
    transfer->request->Finish({0, {}, "cancelled"});
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned>(std::ceil(profile_.timeout * 1000));
  attr.onsuccess = &Transfer::Succeeded;
  attr.onerror = &Transfer::Failed;
  attr.onprogress = &Transfer::Progress;
  Transfer* t = transfer.release();
  attr.userData = t;
  t->startMs = emscripten_get_now();
  running_.insert(t);
  t->fetch = emscripten_fetch(&attr, t->url.c_str());
}

void FetchWebDownload::Stop() {
  if (stopped_) return;
  stopped_ = true;
  // Closing a transfer in flight calls its failure at once, which forgets it.
  const std::set<Transfer*> running = running_;
  for (Transfer* t : running) {
    // One past its cap is being closed already; it ends without the service.
    if (t->over) continue;
    t->stopped = true;
    emscripten_fetch_close(t->fetch);
  }
  self_.reset();
}

}  // namespace services
