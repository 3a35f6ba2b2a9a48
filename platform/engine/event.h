// A multicast event without arguments: handlers subscribe and hold a ticket; the handler
// leaves when the ticket is destroyed or told to leave. Components raise such events to tell
// whoever listens, on a higher floor of the game, that something happened (a drag began, an
// app-open ad closed) without knowing who that is. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Event {
 public:
  using Handler = std::function<void()>;

  // A subscription; the event may already be gone when it leaves.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(std::weak_ptr<std::map<int, std::shared_ptr<Handler>>> handlers, int id)
        : handlers_(std::move(handlers)), id_(id) {}
    Ticket(Ticket&& other) noexcept
        : handlers_(std::exchange(other.handlers_, {})), id_(other.id_) {}
    Ticket& operator=(Ticket&& other) noexcept {
      if (this != &other) {
        Leave();
        handlers_ = std::exchange(other.handlers_, {});
        id_ = other.id_;
      }
      return *this;
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { Leave(); }

    // Subscribed to an event that still exists.
    bool active() const { return !handlers_.expired(); }
    void Leave() {
      if (auto h = handlers_.lock()) h->erase(id_);
      handlers_.reset();
    }

   private:
    std::weak_ptr<std::map<int, std::shared_ptr<Handler>>> handlers_;
    int id_ = -1;
  };

  [[nodiscard]] Ticket Subscribe(Handler handler) {
    const int id = nextId_++;
    handlers_->emplace(id, std::make_shared<Handler>(std::move(handler)));
    return Ticket(handlers_, id);
  }

  // Runs every handler in subscription order. A handler may leave or join meanwhile: one
  // that joined waits for the next raise, one that left is not called, and a handler that
  // leaves while it runs finishes safely (each call holds its own share of the callable).
  void Raise() const {
    if (handlers_->empty()) return;
    std::vector<int> ids;
    ids.reserve(handlers_->size());
    for (const auto& [id, h] : *handlers_) ids.push_back(id);
    for (int id : ids) {
      auto it = handlers_->find(id);
      if (it == handlers_->end()) continue;
      const std::shared_ptr<Handler> handler = it->second;
      (*handler)();
    }
  }
  bool empty() const { return handlers_->empty(); }
  std::size_t size() const { return handlers_->size(); }

 private:
  std::shared_ptr<std::map<int, std::shared_ptr<Handler>>> handlers_ =
      std::make_shared<std::map<int, std::shared_ptr<Handler>>>();
  int nextId_ = 0;
};

}  // namespace engine
