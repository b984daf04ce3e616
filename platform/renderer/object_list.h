#pragma once

#include "foundation/ruxutils/plugin_base.h"
#include "foundation/ruxutils/string_ref.h"

namespace RuxUtils {

/// Something that the renderer lists: a render channel, or a medium.
class RuxoObject {
public:
    virtual ~RuxoObject() = default;
    /// For a render channel, its `ChannelId`.
    virtual int32_t getType() const { return 0; }
    virtual RuxoStringRef getName() const { return {}; }
};

/// A list that the renderer core hands out. It does not change while a frame is traced.
class RuxoObjectList : public PluginInterface {
public:
    /// The render channels; the core does not answer this id when there are none.
    static constexpr InterfaceID renderChannelsID = 0x7783DEF9;
    /// The `Volumetric` media that fill the whole scene.
    static constexpr InterfaceID globalMediaID = 0x77B17DE1;

    /// The core's list with that id, or null. Accepts a null core.
    static const RuxoObjectList* of(PluginBase* core, InterfaceID id) {
        return core ? static_cast<const RuxoObjectList*>(core->getInterface(id)) : nullptr;
    }

    virtual int32_t count() const = 0;
    /// An entry may be null.
    virtual RuxoObject* at(int32_t index) const = 0;

    /// The position of the last entry of the given type, or -1.
    template <typename Type>
    int32_t findIndex(Type type) const {
        for (int32_t index = count(); index-- > 0;) {
            const RuxoObject* object = at(index);
            if (object && object->getType() == static_cast<int32_t>(type)) return index;
        }
        return -1;
    }
};

} // namespace RuxUtils
