// The enumerations the whole advertising layer shares, with the names that reach log lines
// and analytics payloads.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "platform/engine/codec.h"

namespace monetization {

// Defines the shared choices of the advertising layer and two ways of turning them into text. The
// Name overloads go from value to text for formats, networks and analytics types, while the
// EnumNames tables pair text with value for the engine's codec. AdFormat has both, so a new format
// must be added to its switch and to its table.
enum class AdFormat {
  Banner = 0,
  MREC = 1,
  Interstitial = 2,
  Rewarded = 3,
  AppOpen = 4,
  NativeAd = 5,
  RewardedInt = 6
};
enum class AdNetwork { Admob = 0, Applovin = 1, ironSource = 2 };
enum class AnalyticsType { Extras = 0, GameDataProduction = 1 };
// The numbers are written out so that inserting or reordering a choice does not shift the others;
// a value already stored as a number depends on them.
enum class AdScreenPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};
// Nested in the ads manager in its public name: AdsManager::BannerWidth.
enum class BannerWidth { Full = 0, Half = 1 };

constexpr std::string_view Name(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "Banner";
    case AdFormat::MREC:
      return "MREC";
    case AdFormat::Interstitial:
      return "Interstitial";
    case AdFormat::Rewarded:
      return "Rewarded";
    case AdFormat::AppOpen:
      return "AppOpen";
    case AdFormat::NativeAd:
      return "NativeAd";
    case AdFormat::RewardedInt:
      return "RewardedInt";
  }
  // Only a number outside the enumeration gets here: a cast 7, for example, gives an empty name.
  return "";
}
constexpr std::string_view Name(AdNetwork n) {
  switch (n) {
    case AdNetwork::Admob:
      return "Admob";
    case AdNetwork::Applovin:
      return "Applovin";
    case AdNetwork::ironSource:
      return "ironSource";
  }
  return "";
}
// Whatever is not Extras is named GameDataProduction, so a third type would need its own case
// here.
constexpr std::string_view Name(AnalyticsType t) {
  return t == AnalyticsType::Extras ? "Extras" : "GameDataProduction";
}

}  // namespace monetization

// Scene files name the choices as the code does.
template <>
struct engine::EnumNames<monetization::AdScreenPosition> {
  using P = monetization::AdScreenPosition;
  // The size must match the list. A longer list does not compile, but a shorter one leaves
  // trailing pairs with an empty name and the value 0, which is Top.
  static constexpr std::array<std::pair<std::string_view, P>, 7> values{
      {{"Top", P::Top},
       {"Bottom", P::Bottom},
       {"TopLeft", P::TopLeft},
       {"TopRight", P::TopRight},
       {"BottomLeft", P::BottomLeft},
       {"BottomRight", P::BottomRight},
       {"Center", P::Center}}};
};
template <>
struct engine::EnumNames<monetization::BannerWidth> {
  using W = monetization::BannerWidth;
  static constexpr std::array<std::pair<std::string_view, W>, 2> values{
      {{"Full", W::Full}, {"Half", W::Half}}};
};
template <>
struct engine::EnumNames<monetization::AdFormat> {
  using F = monetization::AdFormat;
  // The spellings repeat those in Name(AdFormat), and nothing checks the two against each other.
  static constexpr std::array<std::pair<std::string_view, F>, 7> values{
      {{"Banner", F::Banner},
       {"MREC", F::MREC},
       {"Interstitial", F::Interstitial},
       {"Rewarded", F::Rewarded},
       {"AppOpen", F::AppOpen},
       {"NativeAd", F::NativeAd},
       {"RewardedInt", F::RewardedInt}}};
};
