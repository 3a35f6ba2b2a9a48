// The monetization log sink. Without an OS bridge the lines go to the engine's log with the
// same prefix the plugin's sink uses, so nothing is lost.
#include "monetization/base/monetization_logger.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/engine/world.h"
#include "platform/services/os_bridge.h"

namespace monetization {

namespace {

// Each log call picks its sink afresh: the OS bridge when the world has that service, otherwise
// the world's own log, and only there is this prefix put in front. The exception overloads add no
// sink of their own; they call LogError twice, the second time with text from Describe. The
// exception_ptr form of Describe unwraps by rethrowing, then hands over to the reference form.
constexpr const char* kPrefix = "monetization: ";

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer that the caller owns, so the deleter has to be
  // std::free and not delete.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void MonetizationLogger::Log(engine::World& world, const std::string& message) {
  if (auto* bridge = world.service<services::OsBridge>())
    bridge->LogMessage(message);
  else
    world.log().Info(kPrefix + message);
}

void MonetizationLogger::LogWarning(engine::World& world, const std::string& message) {
  if (auto* bridge = world.service<services::OsBridge>())
    bridge->LogWarning(message);
  else
    world.log().Warning(kPrefix + message);
}

void MonetizationLogger::LogError(engine::World& world, const std::string& message) {
  if (auto* bridge = world.service<services::OsBridge>())
    bridge->LogError(message);
  else
    world.log().Error(kPrefix + message);
}

void MonetizationLogger::LogException(engine::World& world, const std::string& message,
                                      const std::exception& exception) {
  LogError(world, message);
  LogError(world, Describe(exception));
}

void MonetizationLogger::LogException(engine::World& world, const std::string& message,
                                      std::exception_ptr exception) {
  LogError(world, message);
  LogError(world, Describe(exception));
}

std::string MonetizationLogger::Describe(const std::exception& exception) {
  // std::exception is polymorphic, so typeid gives the dynamic type: a std::runtime_error arriving
  // here by base reference is named as std::runtime_error.
  return TypeName(typeid(exception)) + ": " + exception.what();
}

std::string MonetizationLogger::Describe(std::exception_ptr exception) {
  try {
    // Rethrowing a null pointer is undefined, so null skips the throw and falls through to the
    // final return, as a non-standard exception does.
    if (exception) std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return Describe(e);
  } catch (...) {
  }
  return "unknown exception";
}

std::string MonetizationLogger::Message(std::exception_ptr exception) {
  try {
    if (exception) std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown exception";
}

}  // namespace monetization
