// Step-wise routines: C++20 coroutines owned by a component. A routine's first step runs
// inside the call that starts it; afterwards the RoutineRunner resumes it in the frame's
// routine step once its wait is over (game seconds, real seconds, the next frame, a
// condition, another routine) or at the end of the frame. Stopping or destroying the owner
// destroys the coroutine frame, nested routines included.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Log;
class Time;
struct LifeToken;
class RoutineRunner;

struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct NextFrame {};
struct EndOfFrame {};
// A condition that owns what it captures (a shared pointer, a string) is made as a named
// variable and then awaited, `WaitUntil ready{[p] { return p->done; }}; co_await
// std::move(ready);`: GCC 12 destroys such captures twice when the lambda is written inside the
// co_await itself. Captures of plain pointers and references (`[this]`) are safe either way.
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Condition, Routine };

// One started routine.
struct RoutineState {
  RoutineRunner* runner = nullptr;
  Component* owner = nullptr;
  std::shared_ptr<LifeToken> ownerLife;
  std::string name;
  std::uint64_t id = 0;
  std::coroutine_handle<> top;      // owned
  std::coroutine_handle<> current;  // innermost frame to resume
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> condition;
  bool conditionWhile = false;
  std::weak_ptr<RoutineState> other;
  std::uint64_t waitFrame = 0;
  bool done = false;
  bool stopped = false;
  bool running = false;
  std::exception_ptr error;
  // Neighbours among the owner's unfinished routines (the runner keeps this list, so that
  // stopping a component's routines costs what it owns, not what the world runs).
  RoutineState* previousOfOwner = nullptr;
  RoutineState* nextOfOwner = nullptr;
  bool ofOwner = false;

  RoutineState() = default;
  RoutineState(const RoutineState&) = delete;
  RoutineState& operator=(const RoutineState&) = delete;
  ~RoutineState();
  bool finished() const { return done || stopped; }
};

// A started routine, as seen by whoever started it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool running() const {
    auto s = state_.lock();
    return s && !s->finished();
  }
  std::uint64_t id() const {
    auto s = state_.lock();
    return s ? s->id : 0;
  }
  const std::weak_ptr<RoutineState>& state() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

namespace detail {

void SetWait(RoutineState& state, WaitKind kind);
double GameNow(const RoutineState& state);
double RealNow(const RoutineState& state);

struct PromiseBase {
  RoutineState* state = nullptr;
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto& p = h.promise();
      if (p.continuation) {
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
      }
      if (p.state) {
        p.state->done = true;
        p.state->error = p.error;
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }

  // A wait that the runner ends.
  struct Suspend {
    RoutineState* state;
    bool await_ready() noexcept { return state == nullptr; }
    void await_suspend(std::coroutine_handle<>) noexcept {}
    void await_resume() noexcept {}
  };
  Suspend await_transform(WaitForSeconds w) {
    if (state) {
      SetWait(*state, WaitKind::GameSeconds);
      state->until = GameNow(*state) + w.seconds;
    }
    return {state};
  }
  Suspend await_transform(WaitForSecondsRealtime w) {
    if (state) {
      SetWait(*state, WaitKind::RealSeconds);
      state->until = RealNow(*state) + w.seconds;
    }
    return {state};
  }
  Suspend await_transform(NextFrame) {
    if (state) SetWait(*state, WaitKind::NextFrame);
    return {state};
  }
  Suspend await_transform(EndOfFrame) {
    if (state) SetWait(*state, WaitKind::EndOfFrame);
    return {state};
  }
  Suspend await_transform(WaitUntil w) {
    if (state) {
      SetWait(*state, WaitKind::Condition);
      state->condition = std::move(w.condition);
      state->conditionWhile = false;
    }
    return {state};
  }
  Suspend await_transform(WaitWhile w) {
    if (state) {
      SetWait(*state, WaitKind::Condition);
      state->condition = std::move(w.condition);
      state->conditionWhile = true;
    }
    return {state};
  }
  struct AwaitStarted {
    RoutineState* state;
    std::weak_ptr<RoutineState> other;
    bool await_ready() noexcept {
      auto o = other.lock();
      return state == nullptr || !o || o->finished();
    }
    void await_suspend(std::coroutine_handle<>) noexcept {
      SetWait(*state, WaitKind::Routine);
      state->other = other;
    }
    void await_resume() noexcept {}
  };
  AwaitStarted await_transform(const RoutineHandle& handle) { return {state, handle.state()}; }

  // Nested routines: awaiting a Routine or RoutineOf<T> runs it inside this one.
  template <class Awaitable>
  requires requires(Awaitable&& c, RoutineState* s) { std::forward<Awaitable>(c).Nested(s); }
  decltype(auto) await_transform(Awaitable&& child) {
    return std::forward<Awaitable>(child).Nested(state);
  }
};

template <class Promise, class Result>
struct NestedAwaiter {
  std::coroutine_handle<Promise> child;
  RoutineState* state;
  bool await_ready() noexcept { return !child || child.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    auto& p = child.promise();
    p.state = state;
    p.continuation = parent;
    if (state) state->current = child;
    return child;
  }
  Result await_resume() {
    if (child.promise().error) std::rethrow_exception(child.promise().error);
    if constexpr (!std::is_void_v<Result>) return std::move(*child.promise().value);
  }
};

template <class Promise>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(std::coroutine_handle<Promise> h) : h_(h) {}
  OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  OwnedHandle& operator=(OwnedHandle&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~OwnedHandle() {
    if (h_) h_.destroy();
  }
  std::coroutine_handle<Promise> get() const { return h_; }
  std::coroutine_handle<Promise> release() { return std::exchange(h_, {}); }

 private:
  std::coroutine_handle<Promise> h_;
};

}  // namespace detail

// A routine that produces nothing; the kind that components start.
class Routine {
 public:
  struct promise_type : detail::PromiseBase {
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    void return_void() {}
  };
  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  bool valid() const { return static_cast<bool>(handle_.get()); }

  detail::NestedAwaiter<promise_type, void> Nested(RoutineState* state) && {
    return {handle_.get(), state};
  }
  std::coroutine_handle<promise_type> Release() { return handle_.release(); }

 private:
  detail::OwnedHandle<promise_type> handle_;
};

// A routine that produces a value to the routine that awaits it.
template <class T>
class RoutineOf {
 public:
  struct promise_type : detail::PromiseBase {
    std::optional<T> value;
    RoutineOf get_return_object() {
      return RoutineOf(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    void return_value(T v) { value = std::move(v); }
  };
  explicit RoutineOf(std::coroutine_handle<promise_type> h) : handle_(h) {}

  // The awaiter keeps this object (and so the frame) alive until it resumes.
  struct Awaiter : detail::NestedAwaiter<promise_type, T> {
    detail::OwnedHandle<promise_type> owner;
  };
  Awaiter Nested(RoutineState* state) && {
    Awaiter a{{handle_.get(), state}, {}};
    a.owner = std::move(handle_);
    return a;
  }

 private:
  detail::OwnedHandle<promise_type> handle_;
};

// Every started routine of a world, in the order they were started.
class RoutineRunner {
 public:
  RoutineRunner(const Time& time, Log& log) : time_(time), log_(log) {}
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;
  ~RoutineRunner();

  RoutineHandle Start(Component& owner, Routine routine, std::string name);
  void Stop(const Component& owner, std::string_view name);
  void Stop(const RoutineHandle& handle);
  void StopAll(const Component& owner);
  bool IsRunning(const Component& owner, std::string_view name) const;

  // Frame steps: resume routines whose wait is over; then, at the end of the frame, those
  // waiting for it.
  void ResumeDue();
  void ResumeEndOfFrame();
  std::size_t count() const;
  // Destroys every routine without resuming it (the world is closing).
  void Clear() { routines_.clear(); }

  const Time& time() const { return time_; }

 private:
  friend struct RoutineState;
  void Resume(RoutineState& state);
  void Finish(RoutineState& state);
  void Compact();
  bool Due(const RoutineState& state) const;
  void Link(RoutineState& state);
  void Unlink(RoutineState& state);
  RoutineState* FirstOf(const Component& owner) const;

  // A component's unfinished routines, oldest first, linked through their states.
  struct Owned {
    RoutineState* first = nullptr;
    RoutineState* last = nullptr;
  };
  const Time& time_;
  Log& log_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::unordered_map<const Component*, Owned> owned_;  // for components with ownsRoutines_
  std::uint64_t nextId_ = 1;
  int depth_ = 0;
  bool needsCompact_ = false;
};

}  // namespace engine
