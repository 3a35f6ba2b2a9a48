// Links out of the game to the store: the addresses of an application's store pages, and
// the one function through which every promotion opens one, past the grown-ups' gate.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace promo {

// The store application's page: "market://details?id=<id>".
std::string MarketAddress(std::string_view applicationId);
// The store's web page: `detailsAddress` (an https address ending in "?id=" or the like)
// followed by the identifier.
std::string StoreWebAddress(std::string_view detailsAddress, std::string_view applicationId);

// Opens `address` with the system once a grown-up has passed the gate, when it passes the
// address check; otherwise logs why not (after `logPrefix`). Every link a promotion opens
// goes through here. Returns whether the gate was opened for it.
bool OpenStoreLink(engine::World& world, const std::string& address, std::string_view logPrefix);

}  // namespace promo
