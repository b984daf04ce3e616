/*
 * Declares the builders of the particle scenes, each with the signature that `GalleryScene::build`
 * takes.
 */
#pragma once

#include "standin/preview/gallery/gallery.h"

namespace standin {

void buildFoamScene(Stage& stage, CacheFolder& caches);
void buildBubblesScene(Stage& stage, CacheFolder& caches);
void buildFountainScene(Stage& stage, CacheFolder& caches);
void buildFogScene(Stage& stage, CacheFolder& caches);

} // namespace standin
