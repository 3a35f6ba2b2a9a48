// Downloads through libcurl, opened when the first real download service is made.
#include "platform/services/curl_web.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace services {

namespace {

// Fetches web addresses on background threads, one thread and one libcurl handle per request, and
// hands back a request object that is finished later with a body or an error text. Get starts the
// thread, Run times the fetch and logs it, and Fetch does the blocking transfer through function
// pointers that LoadCurl resolves once per process. The byte cap and the stop request reach a
// running transfer through the Sink its callbacks share. The mutex guards the transfer list and
// the stopped flag, so that Stop can refuse new requests and then join what still runs.
constexpr const char* kUserAgent = "Dovrenna/0.1";
// The library's name as Debian's libcurl4 installs it (its binary interface since 2006).
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The functions of libcurl this service calls. The program does not link libcurl: a run
// without real downloads (the simulated web, the default) never loads it nor the libraries
// it brings (TLS, Kerberos, LDAP, ...), whose start-up would cost every launch.
struct Curl {
  // Each field takes its type from the curl header's own declaration, so a call through the
  // pointer is checked like a direct one.
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) init = nullptr;
  decltype(&::curl_easy_cleanup) cleanup = nullptr;
  decltype(&::curl_easy_setopt) setopt = nullptr;
  decltype(&::curl_easy_perform) perform = nullptr;
  decltype(&::curl_easy_getinfo) getinfo = nullptr;
  decltype(&::curl_easy_strerror) strerror = nullptr;
};

// Opens libcurl and makes its global state, once for the process, before any transfer thread
// uses it; the reason when it cannot be had.
const std::variant<Curl, std::string>& LoadCurl() {
  // A function-local static is initialised once even when threads race here, and a failure is kept
  // as well: later calls get the same reason without trying again.
  static const std::variant<Curl, std::string> loaded = []() -> std::variant<Curl, std::string> {
    // The handle is never closed, since the pointers kept in Curl must stay valid until the
    // process ends. RTLD_NOW makes unresolved symbols fail here instead of in the middle of a
    // transfer.
    void* library = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::string(::dlerror());
    Curl curl;
    const auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
          ::dlsym(library, name));
      return function != nullptr;
    };
    if (!find(curl.globalInit, "curl_global_init") || !find(curl.init, "curl_easy_init") ||
        !find(curl.cleanup, "curl_easy_cleanup") || !find(curl.setopt, "curl_easy_setopt") ||
        !find(curl.perform, "curl_easy_perform") || !find(curl.getinfo, "curl_easy_getinfo") ||
        !find(curl.strerror, "curl_easy_strerror"))
      return std::string(kCurlLibrary) + " lacks a function this program calls";
    if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      return std::string(kCurlLibrary) + " cannot be set up";
    return curl;
  }();
  return loaded;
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
  // The body never grows past maxBytes, so the subtraction cannot wrap. With a cap of 10 and 8
  // bytes held, a chunk of 2 is taken and a chunk of 3 is refused. Returning fewer bytes than were
  // offered makes libcurl end the transfer with a write error; the flag lets Fetch tell that case
  // from others.
  if (bytes > sink.maxBytes - sink.body.size()) {
    sink.over = true;
    return 0;
  }
  sink.body.append(data, bytes);
  return bytes;
}

// A non-zero return makes libcurl abort the transfer, which is how a stop request gets into the
// blocking perform call.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Sink*>(user)->stop.stop_requested() ? 1 : 0;
}

// Rounds up so that a tiny positive limit does not become 0, which libcurl takes as no limit of
// the caller's: 0.0004 s gives 1 ms, not 0.
long Milliseconds(double seconds) {
  return static_cast<long>(std::ceil(seconds * 1000));
}

std::string OverCap(std::size_t maxBytes) {
  return "the answer is larger than " + std::to_string(maxBytes) + " bytes";
}

WebResponse Fetch(const WebProfile& profile, const std::string& url, std::size_t maxBytes,
                  std::stop_token stop) {
  if (!IsWebAddress(url)) return {0, {}, "only http and https addresses are fetched"};
  const auto& loaded = LoadCurl();
  if (const auto* problem = std::get_if<std::string>(&loaded))
    return {0, {}, "the download library cannot be loaded: " + *problem};
  const Curl& api = std::get<Curl>(loaded);
  std::unique_ptr<CURL, decltype(api.cleanup)> curl(api.init(), api.cleanup);
  if (!curl) return {0, {}, "the download library cannot start a transfer"};
  Sink sink{.maxBytes = maxBytes, .stop = std::move(stop)};
  char errors[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  // The restrictions go on before anything else, and one refused option ends the fetch before any
  // connection is made. The visit passes each value with its own type, which matters because
  // setopt is variadic and reads its argument as the type the option expects.
  const std::string refused = RestrictTransfer([&](const CurlOption& option) {
    const auto code = static_cast<CURLoption>(option.option);
    const auto set = [&](auto value) { return api.setopt(c, code, value); };
    return static_cast<int>(std::visit(set, option.value));
  });
  if (!refused.empty())
    return {0, {}, "the download library does not take " + refused + "; nothing is fetched"};
  api.setopt(c, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, as transfers run on several threads.
  api.setopt(c, CURLOPT_NOSIGNAL, 1L);
  api.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(profile.connectTimeout));
  api.setopt(c, CURLOPT_TIMEOUT_MS, Milliseconds(profile.timeout));
  api.setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(profile.lowSpeedLimit));
  api.setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(profile.lowSpeedTime));
  // An empty proxy turns off the http_proxy/https_proxy/all_proxy variables.
  if (!profile.proxyFromEnvironment) api.setopt(c, CURLOPT_PROXY, "");
  // Stops early when the server announces too large a size; Write catches answers that announce
  // none.
  api.setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  // Through a variadic call the callbacks go as the plain function pointers libcurl expects.
  api.setopt(c, CURLOPT_WRITEFUNCTION, &Write);
  api.setopt(c, CURLOPT_WRITEDATA, &sink);
  // Progress is called only when this is 0; without it a stop request would go unnoticed.
  api.setopt(c, CURLOPT_NOPROGRESS, 0L);
  api.setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  api.setopt(c, CURLOPT_XFERINFODATA, &sink);
  api.setopt(c, CURLOPT_USERAGENT, kUserAgent);
  api.setopt(c, CURLOPT_ERRORBUFFER, errors);

  const CURLcode result = api.perform(c);
  // libcurl writes a long through this pointer, so the variable must be one; it stays 0 when no
  // response came.
  long status = 0;
  api.getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  WebResponse response;
  response.status = static_cast<int>(status);
  // Tested first, because a refusal by Write shows up in result only as a general write error.
  if (sink.over || result == CURLE_FILESIZE_EXCEEDED) {
    response.error = OverCap(maxBytes);
  } else if (result == CURLE_ABORTED_BY_CALLBACK && sink.stop.stop_requested()) {
    response.error = "cancelled";
  } else if (result != CURLE_OK) {
    response.error = errors[0] != '\0' ? errors : api.strerror(result);
  } else if (status < 200 || status > 299) {
    response.error = "HTTP " + std::to_string(status);
  } else {
    // The body is passed on only for a 2xx status; every other outcome leaves it empty.
    response.body = std::move(sink.body);
  }
  return response;
}

}  // namespace

const std::vector<CurlOption>& RestrictingOptions() {
  static const std::vector<CurlOption> options = {
      {"CURLOPT_PROTOCOLS_STR", CURLOPT_PROTOCOLS_STR, "http,https"},
      {"CURLOPT_REDIR_PROTOCOLS_STR", CURLOPT_REDIR_PROTOCOLS_STR, "http,https"},
      {"CURLOPT_FOLLOWLOCATION", CURLOPT_FOLLOWLOCATION, 1L},
      {"CURLOPT_MAXREDIRS", CURLOPT_MAXREDIRS, static_cast<long>(WebDownload::kMaxRedirects)},
  };
  return options;
}

// Stops at the first option the setter refuses and returns its name; empty means all were taken.
std::string RestrictTransfer(const std::function<int(const CurlOption&)>& set) {
  for (const CurlOption& option : RestrictingOptions())
    if (set(option) != CURLE_OK) return option.name;
  return {};
}

CurlWebDownload::CurlWebDownload(const WebProfile& profile, EventLog& events)
    : profile_(profile), events_(events) {
  // Global set-up happens here, ahead of the transfer threads. A failure is not reported now: each
  // Fetch returns it as its error.
  LoadCurl();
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
  // The flag is set last, after Run has finished the request, so joining a flagged thread hardly
  // waits. Get joins while holding the mutex, so Run must not take it.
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
  // Logged before Finish, which moves the response away. Seconds are rounded to milliseconds:
  // 1.23456 becomes 1.235.
  events_.Append("web", "Get",
                 {{"url", RedactedAddress(url)},
                  {"outcome", response.ok() ? "ok" : response.error},
                  {"status", response.status},
                  {"bytes", response.body.size()},
                  {"seconds", std::round(took.count() * 1000) / 1000}});
  request->Finish(std::move(response));
}

void CurlWebDownload::WaitForTransfers() {
  std::list<Transfer> running;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that the joins happen without the lock; transfers started after this are not
    // waited for.
    running.swap(transfers_);
  }
  for (auto& transfer : running) transfer.thread.join();
}

void CurlWebDownload::Stop() {
  std::list<Transfer> running;
  {
    std::lock_guard lock(mutex_);
    // Set under the same lock as the swap, so no Get can add a transfer that this call misses.
    stopped_ = true;
    running.swap(transfers_);
  }
  // All are asked to stop before the first join, so they wind down together rather than one after
  // another.
  for (auto& transfer : running) transfer.thread.request_stop();
  // `running` goes here: each jthread joins as it is destroyed.
}

}  // namespace services
