// Delayed invocations: an operation of a component called by name after a delay of game
// time, once or repeating. They run in the frame's invocation step, due ones in the order of
// their due time and then of scheduling, and die with their component (its destruction
// costs the scheduler nothing: the step drops invocations whose component is gone).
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

  // Pending invocations of live components.
  std::size_t count() const;

 private:
  struct Entry {
    Component* target;  // read only while `life` says it lives
    std::shared_ptr<LifeToken> life;
    std::string op;
    double due;
    float rate;
    std::uint64_t seq;
    std::uint64_t frame;
    bool cancelled = false;  // or spent; dropped at the next step
  };
  const Time& time_;
  Log& log_;
  std::vector<Entry> entries_;
  // Scheduled while due ones run; they join entries_ after the step, so entries_ neither
  // grows nor moves under a running call.
  std::vector<Entry> incoming_;
  // Positions in entries_, kept from frame to frame; it neither grows nor moves while the
  // step walks it.
  std::vector<std::uint32_t> due_;
  bool running_ = false;
  std::uint64_t nextSeq_ = 1;
};

}  // namespace engine
