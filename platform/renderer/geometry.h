#pragma once

#include "platform/renderer/ray.h"

namespace RuxUtils {

/// Receives the primitives that a dynamic primitive stands for.
class PrimitiveCollector {
public:
    /// Announces that `owner` is about to take its primitives back.
    virtual void beginCollapse(int32_t threadIndex, GenericPrimitive& owner) = 0;
    virtual void addPrimitive(int32_t threadIndex, GenericPrimitive& primitive, GeometryGenerator& generator,
                              int32_t id) = 0;
    virtual void removePrimitive(int32_t threadIndex, GenericPrimitive& primitive) = 0;

protected:
    ~PrimitiveCollector() = default;
};

/// Something that the renderer loads on demand. Sizes are in bytes.
class Resource {
public:
    virtual ~Resource() = default;
    /// Whether `load` has anything to hand over.
    virtual bool isLoadable() { return false; }
    virtual size_t load(size_t /*budget*/, int32_t /*threadIndex*/, PrimitiveCollector&) { return 0; }
    virtual size_t unload(size_t /*budget*/, int32_t /*threadIndex*/, PrimitiveCollector&) { return 0; }
    virtual size_t getMemoryUsage() { return 0; }
};

/// Describes the hits on a primitive. By default it lets `generator` answer in its place.
class GeometryGenerator : public Resource {
public:
    virtual Color getVertexColor(const RSRay&) { return {}; }
    virtual Color getFaceColor(const RSRay& ray) { return getVertexColor(ray); }
    /// Fills the record of the hit that `ray` holds.
    virtual void fillHitRecord(const RSRay& ray, HitRecord& record) { generator->fillHitRecord(ray, record); }
    virtual int32_t getFaceIndex() { return -1; }
    virtual Shadeable* getShadeable() { return generator->getShadeable(); }
    virtual RuxoShadeInstance* getShadeInstance() { return generator->getShadeInstance(); }
    virtual RuxoShadeData* getShadeData() { return generator->getShadeData(); }
    virtual Shadeable* getVolumeShadeable() { return generator ? generator->getVolumeShadeable() : nullptr; }
    virtual RuxoShadeData* getOwnerData() { return generator->getOwnerData(); }

    GeometryGenerator* generator = nullptr;
};

class GenericPrimitive : public GeometryGenerator {
public:
    /// Looks for a hit between the ray's `mint` and the nearer of its `maxt` and `hitDistance`.
    virtual HitKind intersect(RSRay&) { return HitKind::none; }
    /// Lets primitives of one class recognise each other.
    virtual int32_t getType() { return 0; }
};

/// A box that holds its primitive over the whole shutter interval.
using StaticBox = Box;

/// A primitive that the renderer knows by its bounds until a ray needs more.
template <typename Bounds>
class DynamicPrimitive : public GenericPrimitive {
public:
    size_t load(size_t, int32_t threadIndex, PrimitiveCollector& collector) override {
        return expand(collector, threadIndex);
    }
    size_t unload(size_t, int32_t threadIndex, PrimitiveCollector& collector) override {
        collector.beginCollapse(threadIndex, *this);
        return collapse(collector, threadIndex);
    }

    /// In world space.
    virtual void getBBox(Bounds& bounds) = 0;
    virtual bool isSplittable() = 0;
    /// The bounds of what lies below and above the plane at `position` on `axis`.
    virtual void splitBBox(int32_t axis, float position, Bounds& below, Bounds& above) = 0;
    virtual size_t expand(PrimitiveCollector&, int32_t /*threadIndex*/) { return 0; }
    virtual size_t collapse(PrimitiveCollector&, int32_t /*threadIndex*/) { return 0; }
};

/// The scene's geometry. It is changed only while no ray is being traced.
class GeometryServer {
public:
    virtual int32_t newPrimitiveId() = 0;
    /// Reads the primitive's bounds, which must be final. It is not owned, and must stay until it is removed
    /// or the render ends.
    virtual void addPrimitive(DynamicPrimitive<StaticBox>& primitive, GeometryGenerator& owner,
                              int32_t id) = 0;
    virtual void removePrimitive(DynamicPrimitive<StaticBox>& primitive) = 0;

protected:
    ~GeometryServer() = default;
};

} // namespace RuxUtils
