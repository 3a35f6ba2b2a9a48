// Event subscriptions of the simulated services, safe to raise from any thread and to end
// after the service has gone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/world.h"

namespace services {

// Subscribed values (a callback, or a record of callbacks) visited in subscription order.
// A subscriber removed (its Subscription reset) before a call starts is not called;
// resetting a Subscription after its service has gone does nothing.
template <class T>
class Subscribers {
 public:
  engine::Subscription Add(T value) {
    int id = 0;
    {
      std::lock_guard lock(set_->mutex);
      id = set_->next++;
      set_->entries.emplace(id, std::make_shared<T>(std::move(value)));
    }
    return engine::Subscription([weak = std::weak_ptr<Set>(set_), id] {
      if (auto set = weak.lock()) {
        std::shared_ptr<T> gone;  // released after the lock
        std::lock_guard lock(set->mutex);
        if (auto it = set->entries.find(id); it != set->entries.end()) {
          gone = std::move(it->second);
          set->entries.erase(it);
        }
      }
    });
  }

  // Calls `visit` on each subscriber with no lock held.
  template <class Visit>
  void Each(Visit&& visit) const {
    std::vector<int> ids;
    {
      std::lock_guard lock(set_->mutex);
      for (const auto& [id, value] : set_->entries) ids.push_back(id);
    }
    for (int id : ids) {
      std::shared_ptr<T> value;
      {
        std::lock_guard lock(set_->mutex);
        auto it = set_->entries.find(id);
        if (it == set_->entries.end()) continue;
        value = it->second;
      }
      visit(*value);
    }
  }

  bool empty() const {
    std::lock_guard lock(set_->mutex);
    return set_->entries.empty();
  }

 private:
  struct Set {
    std::mutex mutex;
    std::map<int, std::shared_ptr<T>> entries;
    int next = 0;
  };
  std::shared_ptr<Set> set_ = std::make_shared<Set>();
};

template <class... Args>
class Listeners : public Subscribers<std::function<void(Args...)>> {
 public:
  void Invoke(const Args&... args) const {
    this->Each([&](const std::function<void(Args...)>& listener) {
      if (listener) listener(args...);
    });
  }
};

}  // namespace services
