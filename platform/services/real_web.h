// The real download service of this build: libcurl in the native program, the browser's own
// fetching in the web one. Both take the profile's "web" section and the event log, answer
// every request once, and end what runs with Stop().
#pragma once

#if defined(__EMSCRIPTEN__)
#include "platform/services/fetch_web.h"
namespace services {
using RealWebDownload = FetchWebDownload;
}
#else
#include "platform/services/curl_web.h"
namespace services {
using RealWebDownload = CurlWebDownload;
}
#endif
