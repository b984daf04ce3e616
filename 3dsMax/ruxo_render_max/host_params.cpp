#include "3dsMax/ruxo_render_max/host_params.h"

int32_t findParamByName(Animatable* object, const char16_t* name, IParamBlock2** block) {
    const int blockCount = object ? object->paramBlockCount() : 0;
    for (int blockIndex = 0; blockIndex < blockCount; ++blockIndex) {
        IParamBlock2* candidate = object->paramBlock(blockIndex);
        const DescriptorScope scope(candidate);
        const ParamBlockDesc2* descriptor = scope.get();
        const int index = descriptor ? descriptor->NameToIndex(name) : -1;
        if (index < 0 || index >= candidate->paramCount()) continue;

        if (block) *block = candidate;
        return index < std::ssize(descriptor->params) ? descriptor->params[index].id : noParam;
    }
    return noParam;
}

bool getParamIdByName(const char16_t* name, Animatable* object, IParamBlock2** block, int32_t& id) {
    id = findParamByName(object, name, block);
    return id != noParam;
}

std::optional<int32_t> readIntParam(Animatable* object, const char16_t* name, Ticks time) {
    IParamBlock2* block = nullptr;
    int32_t id;
    if (!getParamIdByName(name, object, &block, id)) return std::nullopt;
    return block->getInt(static_cast<ParamId>(id), time);
}

std::optional<float> readFloatParam(Animatable* object, const char16_t* name, Ticks time) {
    IParamBlock2* block = nullptr;
    int32_t id;
    if (!getParamIdByName(name, object, &block, id)) return std::nullopt;
    return block->getFloat(static_cast<ParamId>(id), time);
}
