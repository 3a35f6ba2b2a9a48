// Delayed invocations: an operation of a component called by name after a delay of game
// time, once or repeating. They run in the frame's invocation step, due ones in the order of
// their due time and then of scheduling, and die with their component.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Log;
class Time;
struct LifeToken;

class Scheduler {
 public:
  Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // `rate` <= 0: once.
  void Invoke(Component& target, std::string op, float delay, float rate = 0);
  void Cancel(const Component& target);
  void Cancel(const Component& target, std::string_view op);
  bool IsInvoking(const Component& target) const;
  bool IsInvoking(const Component& target, std::string_view op) const;

  // Frame step: calls every invocation that is due.
  void RunDue();
  std::size_t count() const { return entries_.size(); }

 private:
  struct Entry {
    Component* target;
    std::shared_ptr<LifeToken> life;
    std::string op;
    double due;
    float rate;
    std::uint64_t seq;
    std::uint64_t frame;
  };
  const Time& time_;
  Log& log_;
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> dueScratch_;
  std::uint64_t nextSeq_ = 1;
};

}  // namespace engine
