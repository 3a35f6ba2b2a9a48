// A small HTTP server on 127.0.0.1 for download tests: it listens on a free port from its
// construction to its destruction, answers each request on a thread of its own from a table
// of routes, and lets a route write whatever bytes it likes (a wrong length, a stall, a cut),
// so misbehaving servers can be played as well as good ones.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

class HttpServer {
 public:
  // One request being answered; the connection closes when the route returns.
  class Exchange {
   public:
    const std::string& target() const { return target_; }  // path and query
    // Raw bytes to the client; false once it has gone.
    bool Send(std::string_view bytes);
    // A whole answer with its status line, Content-Type and (unless `withLength` is false)
    // Content-Length headers.
    bool Reply(int status, std::string_view body,
               std::string_view contentType = "application/octet-stream", bool withLength = true);
    // Waits this long, or until the server stops.
    void Stall(double seconds);

   private:
    friend class HttpServer;
    Exchange(HttpServer& server, int socket, std::string target)
        : server_(server), socket_(socket), target_(std::move(target)) {}
    HttpServer& server_;
    int socket_;
    std::string target_;
  };
  using Route = std::function<void(Exchange&)>;

  HttpServer();
  // Stops listening, ends stalls and joins every thread.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Answers requests of `path` (without the query); an unknown path gets a 404.
  void Handle(const std::string& path, Route route);
  // A route that always answers `status` with `body`.
  void Serve(const std::string& path, std::string body, int status = 200,
             std::string contentType = "application/octet-stream");

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by `path`.
  std::string Url(std::string_view path) const;
  // Requests of `path` (without the query) received so far.
  int Hits(const std::string& path) const;

 private:
  void Accept();
  void Answer(int socket);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace testing_support
