// The routine runner: starting, resuming and stopping the coroutines of components.
#include "platform/engine/routine.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"

namespace engine {

namespace {
// Waits end when their time is reached within this margin, so that a wait of 3.1 s at
// 60 frames a second ends on frame 186 despite rounding in the sum of frame times.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineState::~RoutineState() {
  if (ofOwner) runner->Unlink(*this);
  if (top) top.destroy();
}

namespace detail {
void SetWait(RoutineState& state, WaitKind kind) {
  state.wait = kind;
  state.waitFrame = state.runner->time().frameCount();
  state.condition = nullptr;
  state.other.reset();
}
double GameNow(const RoutineState& state) {
  return state.runner->time().time();
}
double RealNow(const RoutineState& state) {
  return state.runner->time().realtimeSinceStartup();
}
}  // namespace detail

RoutineRunner::~RoutineRunner() {
  routines_.clear();
}

RoutineHandle RoutineRunner::Start(Component& owner, Routine routine, std::string name) {
  if (!routine.valid()) return {};
  auto state = std::make_shared<RoutineState>();
  state->runner = this;
  state->owner = &owner;
  state->ownerLife = owner.life();
  state->name = std::move(name);
  state->id = nextId_++;
  auto h = routine.Release();
  h.promise().state = state.get();
  state->top = h;
  state->current = h;
  routines_.push_back(state);
  Link(*state);
  Resume(*state);
  if (depth_ == 0 && needsCompact_) Compact();
  return RoutineHandle(state);
}

void RoutineRunner::Link(RoutineState& state) {
  Owned& owned = owned_[state.owner];
  state.previousOfOwner = owned.last;
  state.nextOfOwner = nullptr;
  (owned.last ? owned.last->nextOfOwner : owned.first) = &state;
  owned.last = &state;
  state.ofOwner = true;
  state.owner->ownsRoutines_ = true;
}

// Only while the owner lives: a dying component's routines all leave in StopAll.
void RoutineRunner::Unlink(RoutineState& state) {
  if (!state.ofOwner) return;
  const auto it = owned_.find(state.owner);
  Owned& owned = it->second;
  (state.previousOfOwner ? state.previousOfOwner->nextOfOwner : owned.first) = state.nextOfOwner;
  (state.nextOfOwner ? state.nextOfOwner->previousOfOwner : owned.last) = state.previousOfOwner;
  state.previousOfOwner = state.nextOfOwner = nullptr;
  state.ofOwner = false;
  if (!owned.first) {
    state.owner->ownsRoutines_ = false;
    owned_.erase(it);
  }
}

RoutineState* RoutineRunner::FirstOf(const Component& owner) const {
  if (!owner.ownsRoutines_) return nullptr;
  const auto it = owned_.find(&owner);
  return it == owned_.end() ? nullptr : it->second.first;
}

void RoutineRunner::Resume(RoutineState& state) {
  if (state.finished()) return;
  if (!state.ownerLife->alive) {
    state.stopped = true;
    Finish(state);
    return;
  }
  state.wait = WaitKind::None;
  state.running = true;
  ++depth_;
  state.current.resume();
  --depth_;
  state.running = false;
  if (state.done && state.error) {
    try {
      std::rethrow_exception(state.error);
    } catch (const std::exception& e) {
      log_.Error("routine '" + state.name + "' of '" + state.owner->gameObject().name() +
                 "' ended by an error: " + e.what());
    } catch (...) {
      log_.Error("routine '" + state.name + "' ended by an unknown error");
    }
  }
  if (state.finished()) Finish(state);
}

void RoutineRunner::Finish(RoutineState& state) {
  // Off its owner's list at once; its owner may be freed before the frame is destroyed.
  Unlink(state);
  if (state.running) return;  // destroyed once the step that stopped it returns
  if (state.top) {
    auto top = std::exchange(state.top, {});
    top.destroy();
  }
  needsCompact_ = true;
}

void RoutineRunner::Stop(const Component& owner, std::string_view name) {
  for (RoutineState* s = FirstOf(owner); s;) {
    RoutineState* next = s->nextOfOwner;  // read first: finishing takes it off the list
    if (!s->finished() && s->name == name) {
      s->stopped = true;
      Finish(*s);
    }
    s = next;
  }
}

void RoutineRunner::Stop(const RoutineHandle& handle) {
  if (auto s = handle.state().lock(); s && !s->finished()) {
    s->stopped = true;
    Finish(*s);
  }
}

void RoutineRunner::StopAll(const Component& owner) {
  for (RoutineState* s = FirstOf(owner); s;) {
    RoutineState* next = s->nextOfOwner;
    if (!s->finished()) {
      s->stopped = true;
      Finish(*s);
    }
    s = next;
  }
}

bool RoutineRunner::IsRunning(const Component& owner, std::string_view name) const {
  for (const RoutineState* s = FirstOf(owner); s; s = s->nextOfOwner)
    if (!s->finished() && s->name == name) return true;
  return false;
}

bool RoutineRunner::Due(const RoutineState& s) const {
  if (s.finished() || s.running || s.waitFrame >= time_.frameCount()) return false;
  switch (s.wait) {
    case WaitKind::GameSeconds:
      return time_.time() + kTimeEpsilon >= s.until;
    case WaitKind::RealSeconds:
      return time_.realtimeSinceStartup() + kTimeEpsilon >= s.until;
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Condition:
      return s.condition && (s.condition() != s.conditionWhile);
    case WaitKind::Routine: {
      auto other = s.other.lock();
      return !other || other->finished();
    }
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  return false;
}

namespace {
// Holds the list still for a pass: a routine started meanwhile (by a resumed step, or by a
// condition being tested) is appended, and nothing is compacted until the pass is over.
struct PassDepth {
  explicit PassDepth(int& depth) : depth_(depth) { ++depth_; }
  ~PassDepth() { --depth_; }
  PassDepth(const PassDepth&) = delete;
  PassDepth& operator=(const PassDepth&) = delete;
  int& depth_;
};
}  // namespace

void RoutineRunner::ResumeDue() {
  // Index loop: routines started by a resumed step are appended and, having just run
  // their first step, are not due in this pass.
  {
    const PassDepth pass(depth_);
    for (std::size_t i = 0; i < routines_.size(); ++i) {
      RoutineState& s = *routines_[i];
      if (Due(s)) Resume(s);
    }
  }
  if (needsCompact_) Compact();
}

void RoutineRunner::ResumeEndOfFrame() {
  const std::uint64_t frame = time_.frameCount();
  const std::size_t n = routines_.size();
  {
    const PassDepth pass(depth_);
    for (std::size_t i = 0; i < n; ++i) {
      RoutineState& s = *routines_[i];
      // Only waits begun before this pass: a routine that waits for the end of the frame
      // again resumes at the end of the next one.
      if (!s.finished() && !s.running && s.wait == WaitKind::EndOfFrame && s.waitFrame <= frame)
        Resume(s);
    }
  }
  if (needsCompact_) Compact();
}

void RoutineRunner::Compact() {
  if (depth_ != 0) return;
  std::erase_if(routines_, [](const auto& s) { return s->finished() && !s->running; });
  needsCompact_ = false;
}

std::size_t RoutineRunner::count() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                [](const auto& s) { return !s->finished(); }));
}

}  // namespace engine
