// The test HTTP server.
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {

// Answers HTTP requests on the loopback interface, with one thread that accepts and another for
// each connection. Accept hands a new socket to Answer, which reads the request head, counts the
// hit, looks up the route and lets it write through an Exchange before closing the socket. Routes
// and hit counts are shared between the test and these threads, so they are touched under mutex_.
// The stopping_ flag ends the accept and read loops, and stopped_ wakes routes waiting in Stall.
std::string ReasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

bool HttpServer::Exchange::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the whole test process. A send may take only part of the bytes, so the loop goes
    // on with the rest.
    const ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool HttpServer::Exchange::Reply(int status, std::string_view body, std::string_view contentType,
                                 bool withLength) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
  head += "Content-Type: " + std::string(contentType) + "\r\n";
  // Without a length, the client can tell the end of the body only by the connection closing.
  if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return Send(head) && Send(body);
}

void HttpServer::Exchange::Stall(double seconds) {
  std::unique_lock lock(server_.mutex_);
  // The wait releases mutex_, so other requests and Handle go on during a stall.
  server_.stopped_.wait_for(lock, std::chrono::duration<double>(seconds),
                            [this] { return server_.stopping_.load(); });
}

HttpServer::HttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("test server: no socket");
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // a free port
  socklen_t length = sizeof address;
  // The port was given as 0, so getsockname is needed to read back the one the system chose.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses listener_ at once and a throw above must not leave a
  // joinable thread behind.
  acceptor_ = std::thread([this] { Accept(); });
}

HttpServer::~HttpServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a Stall between checking the flag and going to sleep can't miss
    // the notification.
    stopping_ = true;
  }
  stopped_.notify_all();
  // Joined before the connections, because the acceptor is what adds to that vector.
  acceptor_.join();
  ::close(listener_);
  for (auto& connection : connections_) connection.join();
}

void HttpServer::Handle(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

void HttpServer::Serve(const std::string& path, std::string body, int status,
                       std::string contentType) {
  Handle(path, [body = std::move(body), status, contentType = std::move(contentType)](
                   Exchange& exchange) { exchange.Reply(status, body, contentType); });
}

std::string HttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int HttpServer::Hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void HttpServer::Accept() {
  while (!stopping_) {
    pollfd wait{listener_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stopping_ even when nobody connects.
    if (::poll(&wait, 1, 20) <= 0) continue;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, socket] { Answer(socket); });
  }
}

void HttpServer::Answer(int socket) {
  // The request line and headers; a body is never expected of a GET.
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stopping_) {
    pollfd wait{socket, POLLIN, 0};
    if (::poll(&wait, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const auto first = request.find(' ');
  // With no first space, npos + 1 wraps to 0 and this search fails too; the check below then skips
  // the answer.
  const auto second = request.find(' ', first + 1);
  if (first != std::string::npos && second != std::string::npos) {
    std::string target = request.substr(first + 1, second - first - 1);
    // "/a?x=1" gives "/a"; without a query, find returns npos and substr keeps the whole target.
    const std::string path = target.substr(0, target.find('?'));
    // Copied under the lock but run outside it: Stall and Handle lock the same mutex, so a route
    // calling them would otherwise deadlock.
    Route route;
    {
      std::lock_guard lock(mutex_);
      ++hits_[path];
      if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
    }
    Exchange exchange(*this, socket, std::move(target));
    if (route)
      route(exchange);
    else
      exchange.Reply(404, "no such page", "text/plain");
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

}  // namespace testing_support
