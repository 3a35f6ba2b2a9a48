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
  entries_.push_back(Entry{&target, target.life(), std::move(op), time_.time() + delay,
                           rate > 0 ? rate : 0, nextSeq_++, time_.frameCount()});
}

void Scheduler::Cancel(const Component& target) {
  std::erase_if(entries_, [&](const Entry& e) { return e.target == &target; });
}

void Scheduler::Cancel(const Component& target, std::string_view op) {
  std::erase_if(entries_, [&](const Entry& e) { return e.target == &target && e.op == op; });
}

bool Scheduler::IsInvoking(const Component& target) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.target == &target && e.life->alive; });
}

bool Scheduler::IsInvoking(const Component& target, std::string_view op) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.target == &target && e.op == op && e.life->alive;
  });
}

void Scheduler::RunDue() {
  if (entries_.empty()) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.life->alive; });
  const double now = time_.time() + kTimeEpsilon;
  const auto frame = time_.frameCount();
  // Invocations scheduled during this frame wait at least until the next one.
  std::vector<const Entry*> due;
  for (const auto& e : entries_)
    if (e.due <= now && e.frame < frame) due.push_back(&e);
  if (due.empty()) return;
  std::sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) {
    return a->due != b->due ? a->due < b->due : a->seq < b->seq;
  });
  dueScratch_.clear();
  for (const auto* e : due) dueScratch_.push_back(e->seq);
  const auto order = dueScratch_;  // calls below may schedule more
  for (auto seq : order) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [seq](const Entry& e) { return e.seq == seq; });
    if (it == entries_.end()) continue;  // cancelled by an earlier call
    Component* target = it->target;
    auto life = it->life;
    std::string op = it->op;
    if (it->rate > 0)
      it->due += it->rate;
    else
      entries_.erase(it);
    if (life->alive) target->Call(op);
  }
}

}  // namespace engine
