// Delayed invocations by name on game time.
#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
}

void Scheduler::Invoke(Component& target, std::string op, float delay, float rate) {
  if (delay < 0) delay = 0;
  (running_ ? incoming_ : entries_)
      .push_back(Entry{&target, target.life(), std::move(op), time_.time() + delay,
                       rate > 0 ? rate : 0, nextSeq_++, time_.frameCount()});
  // Room for all of them to fall due at once, made now, so the frame step never allocates;
  // but never while the step walks the due list (an invoked operation scheduling more would
  // move it under the walk): the step makes room for those when they join.
  if (!running_) due_.reserve(entries_.size());
}

void Scheduler::Cancel(const Component& target) {
  for (auto& e : entries_)
    if (e.target == &target) e.cancelled = true;
  std::erase_if(incoming_, [&](const Entry& e) { return e.target == &target; });
}

void Scheduler::Cancel(const Component& target, std::string_view op) {
  for (auto& e : entries_)
    if (e.target == &target && e.op == op) e.cancelled = true;
  std::erase_if(incoming_, [&](const Entry& e) { return e.target == &target && e.op == op; });
}

namespace {
// Neither spent nor cancelled, and its component lives.
bool Pending(const auto& e) {
  return !e.cancelled && e.life->alive;
}
}  // namespace

bool Scheduler::IsInvoking(const Component& target) const {
  const auto wanted = [&](const Entry& e) { return Pending(e) && e.target == &target; };
  return std::any_of(entries_.begin(), entries_.end(), wanted) ||
         std::any_of(incoming_.begin(), incoming_.end(), wanted);
}

bool Scheduler::IsInvoking(const Component& target, std::string_view op) const {
  const auto wanted = [&](const Entry& e) {
    return Pending(e) && e.target == &target && e.op == op;
  };
  return std::any_of(entries_.begin(), entries_.end(), wanted) ||
         std::any_of(incoming_.begin(), incoming_.end(), wanted);
}

std::size_t Scheduler::count() const {
  const auto pending = [](const Entry& e) { return Pending(e); };
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), pending) +
                                  std::count_if(incoming_.begin(), incoming_.end(), pending));
}

void Scheduler::RunDue() {
  if (entries_.empty()) return;
  const double now = time_.time() + kTimeEpsilon;
  const auto frame = time_.frameCount();
  // One pass drops spent and cancelled invocations and those of destroyed components, and
  // notes the due ones. Invocations scheduled during this frame wait at least until the
  // next one.
  due_.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.cancelled || !e.life->alive) continue;
    if (kept != i) entries_[kept] = std::move(e);
    const Entry& k = entries_[kept];
    if (k.due <= now && k.frame < frame) due_.push_back(static_cast<std::uint32_t>(kept));
    ++kept;
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
  if (!due_.empty()) {
    std::sort(due_.begin(), due_.end(), [this](std::uint32_t a, std::uint32_t b) {
      const Entry& x = entries_[a];
      const Entry& y = entries_[b];
      return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    running_ = true;
    for (std::size_t k = 0; k < due_.size(); ++k) {
      Entry& e = entries_[due_[k]];
      if (e.cancelled) continue;  // by an earlier call
      if (e.rate > 0)
        e.due += e.rate;
      else
        e.cancelled = true;  // spent
      if (e.life->alive) e.target->Call(e.op);
    }
    running_ = false;
  }
  if (incoming_.empty()) return;
  for (auto& e : incoming_) entries_.push_back(std::move(e));
  incoming_.clear();
  due_.reserve(entries_.size());
}

}  // namespace engine
