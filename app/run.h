// Running the program once its command line is parsed: the asset check (--check-scenes), the
// family audit of a finished run (--audit) or the game in its window (or on the headless
// backend with --headless), frame by frame, until it quits or a limit is reached, with
// scripted input (--script) or the walkthroughs (--autoplay) as a player's hands.
#pragma once

#include <functional>
#include <iosfwd>

#include "app/options.h"
#include "platform/backend/script.h"

namespace engine {
class Registry;
}

namespace app {

// Runs with the folders resolved (options.assets set; options.dataDir set unless only the
// scenes are checked). Trace lines go to `out`; errors, warnings (and with --verbose the
// log's information) to `err`. Returns the exit code: 0 done, 1 the run or check failed,
// 2 the run could not start (in a window: also when there is no display). `switchNetwork`
// flips the device's network reachability from the window's key; empty when there is no
// device simulation.
int Run(const Options& options, const engine::Registry& registry, std::ostream& out,
        std::ostream& err, const backend::ScriptHooks& hooks = {},
        std::function<void()> switchNetwork = {});

}  // namespace app
