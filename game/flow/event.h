// An event without arguments that handlers subscribe to and leave: what the game's
// components raise (drag start and end, an app-open ad closing).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace game {

class Event {
 public:
  using Handler = std::function<void()>;
  // A ticket to leave the event; the event may already be gone.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(std::weak_ptr<std::map<int, Handler>> handlers, int id)
        : handlers_(std::move(handlers)), id_(id) {}
    void Leave() {
      if (auto h = handlers_.lock()) h->erase(id_);
      handlers_.reset();
    }

   private:
    std::weak_ptr<std::map<int, Handler>> handlers_;
    int id_ = -1;
  };

  Ticket Subscribe(Handler handler) {
    const int id = nextId_++;
    handlers_->emplace(id, std::move(handler));
    return Ticket(handlers_, id);
  }
  // Runs every handler in subscription order; a handler may leave or join meanwhile.
  void Raise() const {
    std::vector<int> ids;
    for (const auto& [id, h] : *handlers_) ids.push_back(id);
    for (int id : ids)
      if (auto it = handlers_->find(id); it != handlers_->end()) it->second();
  }
  bool empty() const { return handlers_->empty(); }
  std::size_t size() const { return handlers_->size(); }

 private:
  std::shared_ptr<std::map<int, Handler>> handlers_ = std::make_shared<std::map<int, Handler>>();
  int nextId_ = 0;
};

}  // namespace game
