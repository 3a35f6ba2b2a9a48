// Small scenes the flow tests share: the loading scene and empty targets for hand-overs.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/scene.h"
#include "tests/support/harness.h"

namespace flow_test {

inline constexpr const char* kLoadingScene =
    R"({"objects": [{"id": "loading", "components": [{"type": "LoadingInGame"}]}]})";

// The loading scene and an empty scene for every target, in the build list.
inline void AddHandOverScenes(testing_support::TestWorld& tw,
                              std::initializer_list<const char*> targets) {
  tw->scenes().AddScene("LoadingInGame", nlohmann::json::parse(kLoadingScene));
  for (const char* target : targets)
    tw->scenes().AddScene(target, nlohmann::json::parse(R"({"objects": []})"));
}

inline std::string ActiveScene(testing_support::TestWorld& tw) {
  return tw->scenes().activeScene().name;
}

}  // namespace flow_test
