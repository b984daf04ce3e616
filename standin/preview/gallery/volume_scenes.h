/*
 * Declares the builders of the volume and surface scenes, each with the signature that
 * `GalleryScene::build` takes.
 */
#pragma once

#include "standin/preview/gallery/gallery.h"

namespace standin {

void buildSmokeScene(Stage& stage, CacheFolder& caches);
void buildFireScene(Stage& stage, CacheFolder& caches);
void buildLiquidScene(Stage& stage, CacheFolder& caches);
void buildMotionScene(Stage& stage, CacheFolder& caches);
void buildInstancesScene(Stage& stage, CacheFolder& caches);

} // namespace standin
