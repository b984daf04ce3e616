#pragma once

#include "platform/simulator/scene_manager.h"
#include "standin/host/param_block.h"

namespace standin {

/// The main plug-in's manager of a scene's volumes. The library finds it among the scene's `sceneObjects`.
class SceneManager : public VolumeSceneManager {
public:
    SceneManager() {
        block.define({SceneSetting::exportAsVolumeGrid, u"exportasvolgrid", ParamType::integer});
        block.define({SceneSetting::probabilisticShading, u"prob_rend", ParamType::integer});
        block.define({SceneSetting::gammaMultiplier, u"gamma_mult", ParamType::real});
        block.define({SceneSetting::probabilisticSamples, u"prob_samples", ParamType::integer});
        block.define({SceneSetting::probabilisticSamplesGI, u"prob_samples_gi", ParamType::integer});
        block.setFloat(SceneSetting::gammaMultiplier, 0, 1.0f);
        settings = &block;
    }

    bool usesVolumeTree(Ticks) override { return listsInstances; }

    ParamBlock block;
    bool listsInstances = true;
};

} // namespace standin
