// Particle systems: emission by burst and rate over a pass, ageing and movement on game time.
#include "platform/engine/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace engine {

namespace {
constexpr double kTimeSlack = 1e-6;
constexpr float kAgeSlack = 1e-5f;
// A pass shorter than this would spin; such a duration is reported by CheckSetup.
constexpr double kShortestPass = 0.01;
// Far more than a screen can show; a rate above this is a slip in the scene file.
constexpr float kMostPerSecond = 100000;
// Live particles of one system, whatever maxParticles says: a slip there must not take the
// game's memory.
constexpr int kMostParticles = 100000;
}  // namespace

// Restarts the pass but keeps living particles.
void ParticleSystem::Play() {
  time_ = 0;
  pending_ = 0;
  playing_ = true;
  const std::uint64_t frame = world().time().frameCount();
  // Taken before the burst and only at the frame's first Play. With 5 particles alive and a burst
  // of 10, freshFrom_ is 5; a second Play in that frame leaves it at 5, so both bursts count as
  // new.
  if (playFrame_ != frame) freshFrom_ = particles_.size();
  playFrame_ = frame;
  Emit(burstCount);
}

// Ends emission only; particles already out keep moving until they expire.
void ParticleSystem::Stop() {
  playing_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
  freshFrom_ = 0;
}

bool ParticleSystem::Drawable() const {
  return !particles_.empty() && isActiveAndEnabled();
}

void ParticleSystem::CheckSetup(std::vector<std::string>& problems) const {
  Renderer::CheckSetup(problems);
  if (!(duration >= kShortestPass))
    problems.push_back("duration must be at least " + std::to_string(kShortestPass) + " s");
  if (!(startLifetime > 0)) problems.push_back("startLifetime must be above 0");
  if (emissionRate < 0) problems.push_back("emissionRate cannot be negative");
  if (emissionRate > kMostPerSecond)
    problems.push_back("emissionRate cannot be above " +
                       std::to_string(static_cast<int>(kMostPerSecond)) + " a second");
  if (burstCount < 0) problems.push_back("burstCount cannot be negative");
  if (maxParticles < 0) problems.push_back("maxParticles cannot be negative");
  if (maxParticles > kMostParticles)
    problems.push_back("maxParticles cannot be above " + std::to_string(kMostParticles));
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

// Clearing as well as stopping means a system enabled again starts empty.
void ParticleSystem::OnDisable() {
  Stop();
  Clear();
}

void ParticleSystem::OnAttach() {
  world().renderers().Enter(*this);
  world().particles().systems_.push_back(this);
}

// The list holds plain pointers, so a system must leave it before it is destroyed.
void ParticleSystem::OnDetach() {
  std::erase(world().particles().systems_, this);
}

std::size_t ParticleSystem::RoomLeft() const {
  const std::size_t cap =
      maxParticles > 0 ? static_cast<std::size_t>(std::min(maxParticles, kMostParticles)) : 0;
  return cap > particles_.size() ? cap - particles_.size() : 0;
}

void ParticleSystem::Emit(int count) {
  const std::size_t room = RoomLeft();
  const std::size_t n = count > 0 ? std::min(static_cast<std::size_t>(count), room) : 0;
  if (n == 0) return;
  const Vector3 origin = transform().position();
  auto& random = world().random();
  for (std::size_t i = 0; i < n; ++i) {
    const float angle = random.Range(0.0f, 2 * math::kPi);
    Particle p;
    p.position = origin;
    p.velocity = Vector3{std::cos(angle), std::sin(angle), 0} * startSpeed;
    p.lifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Advance(float dt, std::uint64_t frame) {
  const bool fresh = playing_ && playFrame_ == frame;
  const std::size_t ageing = fresh ? std::min(freshFrom_, particles_.size()) : particles_.size();
  for (std::size_t i = 0; i < ageing; ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    p.position = p.position + p.velocity * dt;
  }
  // Ages add up single-float frame times; a particle within the slack of its end is done.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime - kAgeSlack; });
  if (!playing_ || fresh) return;

  // Emit over the part of the frame inside the pass; a looping system starts a new pass
  // (with its burst) as each one ends.
  const double pass = std::max<double>(duration, kShortestPass);
  double remaining = dt;
  while (remaining > 0 && playing_) {
    const double step = std::min(remaining, pass - time_);
    pending_ += std::max(0.0f, emissionRate) * step;
    const double whole = std::floor(pending_ + kTimeSlack);
    pending_ = std::max(0.0, pending_ - whole);
    // What lies past the room left is dropped (as Emit drops it) before it becomes a count:
    // a rate of 1e30 a second fills the system and is no int.
    Emit(static_cast<int>(std::min(whole, static_cast<double>(RoomLeft()))));
    time_ += step;
    remaining -= step;
    if (time_ >= pass - kTimeSlack) {
      if (loop) {
        time_ = 0;
        Emit(burstCount);
      } else {
        time_ = pass;
        playing_ = false;
      }
    }
  }
}

// A zero or negative dt leaves everything frozen, emission included.
void Particles::Advance(float dt, std::uint64_t frame) {
  if (dt <= 0) return;
  for (auto* system : systems_)
    if (system->isActiveAndEnabled()) system->Advance(dt, frame);
}

void RegisterParticleTypes(Registry& registry) {
  // The operations listed here are what Component::Call can reach by name.
  registry.Add<ParticleSystem>("ParticleSystem")
      .Base<Renderer>()
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear);
}

}  // namespace engine
