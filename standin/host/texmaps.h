#pragma once

#include "platform/host/shade_context.h"
#include "platform/host/texmap.h"

#include <functional>
#include <vector>

namespace standin {

/// A map that a function evaluates. Like a real one, it is black until it has been loaded and updated.
class ProceduralMap : public Texmap {
public:
    using Function = std::function<Color(ShadeContext&)>;

    explicit ProceduralMap(Function function) : function(std::move(function)) {}

    int subMapCount() const override { return static_cast<int>(subMaps.size()); }
    Texmap* subMap(int index) override { return subMaps.at(index); }
    void loadMapFiles(Ticks) override { loaded = true; }
    void update(Ticks time, Interval& validity) override {
        updatedFor = time;
        validity = {time, time};
    }
    AColor EvalColor(ShadeContext& context) override {
        return {loaded && updatedFor != noTime ? function(context) : Color{}, 1.0f};
    }

    /// The maps that the function evaluates in turn.
    std::vector<Texmap*> subMaps;
    bool loaded = false;
    Ticks updatedFor = noTime;

private:
    Function function;
};

} // namespace standin
