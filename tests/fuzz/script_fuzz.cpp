// A script file (--script and the walkthroughs): any bytes give a checked script or the list
// of what is wrong, each line naming its step.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/backend/script.h"
#include "tests/fuzz/fuzz_check.h"

// Parses the bytes once and holds either outcome to its own promises: a refusal to its problem
// texts, an accepted script to its limits on steps, time, fingers and names. A broken promise
// aborts in fuzz::Expect, and an exception other than ScriptError is not caught here, so it ends
// the run too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  backend::Script script;
  try {
    script = backend::Script::ParseText(text);
  } catch (const backend::ScriptError& e) {
    fuzz::Expect(!e.problems().empty(), "a refused script says why");
    for (const auto& problem : e.problems())
      fuzz::Expect(problem.size() < 1000, "a problem is a line, whatever names the script holds");
    // A refusal marked notJson is exempt from the prefix rule; only the two checks above bind it.
    if (!e.notJson())
      for (const auto& problem : e.problems())
        fuzz::Expect(problem.starts_with("step ") || problem.starts_with("a script is"),
                     "every problem of a list names its step");
    return 0;
  }
  using Kind = backend::ScriptStep::Kind;
  fuzz::Expect(script.steps().size() <= backend::kMaxScriptSteps,
               "no more steps than a script may hold");
  double seconds = 0;
  for (const auto& step : script.steps()) {
    // NaN fails this comparison too. With no negative step the running total never falls, so a
    // later step cannot hide an overrun.
    fuzz::Expect(step.seconds >= 0, "no step takes negative time");
    seconds += step.seconds;
    fuzz::Expect(seconds <= backend::kMaxScriptSeconds, "no script plays longer than a day");
    if (step.kind == Kind::Fingers)
      fuzz::Expect(step.fingers >= 1 && step.fingers <= 10, "1 to 10 fingers");
    if (step.kind == Kind::Tap || step.kind == Kind::TapIf || step.kind == Kind::Drag ||
        step.kind == Kind::UntilScene)
      fuzz::Expect(!step.name.empty(), "a named step has a name");
  }
  return 0;
}
