// A finished cake made of the shipped sprites, as the decoration and the packing hand it over.
#pragma once

#include "game/album/album.h"
#include "platform/engine/resources.h"

namespace album_test {

inline album::Cake ShippedCake(const engine::Resources& assets) {
  album::Cake cake;
  cake.layers = {assets.FindSprite("Scene6Cake1"), assets.FindSprite("Scene6Shape1_0"),
                 assets.FindSprite("Scene6Deco1_0"), assets.FindSprite("Scene6Cream2")};
  cake.box = assets.FindSprite("Scene7Box4_0");
  cake.items = {assets.FindSprite("Scene7Gift0"), assets.FindSprite("Scene7Gift7")};
  return cake;
}

}  // namespace album_test
