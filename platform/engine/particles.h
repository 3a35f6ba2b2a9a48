// Particle systems: short bursts and streams of small coloured dots (flour puffs, sparkles,
// confetti). A system emits from its object's world position in random directions in the
// picture plane; particles move in world space and die at the end of their lifetime. The
// Particles service advances every system in frame step 8 on game time; the backend draws
// the live particles, sorted with the sprites (a system is a Renderer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/render.h"

namespace engine {

class Registry;

struct Particle {
  Vector3 position;
  Vector3 velocity;  // world units per second
  float age = 0;     // seconds since emission
  float lifetime = 1;
  float size = 0.1f;  // world units
  Color color = Color::White();
};

class ParticleSystem : public Renderer {
 public:
  float duration = 1;  // seconds of emission per pass
  bool loop = false;   // a looping system starts a new pass (and burst) after each duration
  // Plays each time the system becomes enabled on an active object, so an effect object
  // switched on again shows its effect again.
  bool playOnAwake = true;
  float startLifetime = 1;
  float startSpeed = 1;
  float startSize = 0.1f;
  Color startColor = Color::White();
  float emissionRate = 10;  // particles per second while playing
  int burstCount = 0;       // particles emitted at the start of each pass
  int maxParticles = 1000;  // live particles beyond this (or 100,000) are not emitted

  // Restarts from the beginning of a pass: the burst is emitted at once; particles already
  // alive carry on.
  void Play();
  // Stops emitting; live particles finish their lifetime, but the system no longer counts
  // as playing.
  void Stop();
  // Removes every live particle (emission goes on if playing).
  void Clear();
  // True from Play until Stop, or until the duration has passed for a system that does not
  // loop.
  bool isPlaying() const { return playing_; }
  float time() const { return static_cast<float>(time_); }  // seconds into the pass
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  bool Drawable() const override;
  void CheckSetup(std::vector<std::string>& problems) const override;

  // Disabling the system or deactivating its object stops it and removes its particles.
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void OnAttach() override;
  void OnDetach() override;

 private:
  friend class Particles;
  void Advance(float dt, std::uint64_t frame);
  void Emit(int count);
  std::size_t RoomLeft() const;  // particles that may still be emitted under maxParticles

  std::vector<Particle> particles_;
  double time_ = 0;
  double pending_ = 0;  // fractional particles owed by the emission rate
  bool playing_ = false;
  // Particles from this index on were emitted by a Play in frame playFrame_; they do not age
  // in that frame.
  std::uint64_t playFrame_ = 0;
  std::size_t freshFrom_ = 0;
};

class Particles {
 public:
  // Frame step 8: every enabled system on an active object ages, moves and emits its
  // particles by the game frame time `dt`. A system played during this frame starts moving
  // from the next one.
  void Advance(float dt, std::uint64_t frame);
  const std::vector<ParticleSystem*>& all() const { return systems_; }

 private:
  friend class ParticleSystem;
  std::vector<ParticleSystem*> systems_;
};

void RegisterParticleTypes(Registry& registry);

}  // namespace engine
