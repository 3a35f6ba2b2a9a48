// The highest content rating of the ads a network may serve: part of both ad networks'
// request settings, which child-directed mode narrows to general audiences.
#pragma once

namespace services {

enum class AdContentRating { NotSet, G, PG, T, MA };

// "G", "PG", "T", "MA", or empty when no rating was set.
inline const char* AdContentRatingName(AdContentRating rating) {
  switch (rating) {
    case AdContentRating::NotSet:
      return "";
    case AdContentRating::G:
      return "G";
    case AdContentRating::PG:
      return "PG";
    case AdContentRating::T:
      return "T";
    case AdContentRating::MA:
      return "MA";
  }
  return "";
}

}  // namespace services
