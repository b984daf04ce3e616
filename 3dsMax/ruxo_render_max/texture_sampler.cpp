/*
 * Answers a texture map's questions from fields that the caller has filled in, without a real
 * surface behind them. Positions are stored in grid space and converted on request, if the
 * transform in question was set. Lights and conversions between reference frames are left to the
 * parent context; without one there is no light, and points and vectors come back unchanged.
 */
#include "3dsMax/ruxo_render_max/texture_sampler.h"

#include "platform/host/node.h"

LightDesc* TextureSampler::Light(int index) const {
    return parent ? parent->Light(index) : nullptr;
}

int TextureSampler::NodeID() const {
    return node ? node->renderId() : -1;
}

Point3 TextureSampler::P() const {
    return hasWorldTransform ? worldTransform.transformPoint(point) : point;
}

Point3 TextureSampler::PObj() const {
    return hasObjectTransform ? objectTransform.transformPoint(point) : point;
}

Point3 TextureSampler::PObjRelBox() const {
    // Maps the box to -1 to 1 on each axis: in a box from 0 to 10, a point at 7.5 gives 2 * 7.5 /
    // 10 - 1 = 0.5. Both values are differences, so they are transformed as vectors and the
    // translation drops out.
    Point3 offset = point - box.pmin;
    Point3 extent = box.size();
    if (hasObjectTransform) {
        offset = objectTransform.transformVector(offset);
        extent = objectTransform.transformVector(extent);
    }
    const auto place = [](float along, float size) {
        return size == 0.0f ? 0.0f : 2.0f * along / size - 1.0f;
    };
    return {place(offset.x, extent.x), place(offset.y, extent.y), place(offset.z, extent.z)};
}

Point3 TextureSampler::UVW(int channel) const {
    // Without a mesh and a face, every channel gives the same stored coordinates.
    if (!mesh || faceIndex < 0) return uvw;
    const MapChannel map = mesh->mapChannel(channel);
    // A map channel can have fewer faces than the index asks for; the answer is then zero.
    if (faceIndex >= std::ssize(map.faces)) return {};
    const auto& [a, b, c] = map.faces[faceIndex].corner;
    // `uvw` holds the corner weights here: (0.5, 0.5, 0) gives the midpoint between the first two
    // corners.
    return map.vertices[a] * uvw.x + map.vertices[b] * uvw.y + map.vertices[c] * uvw.z;
}

Point3 TextureSampler::PointTo(const Point3& p, RefFrame frame) const {
    return parent ? parent->PointTo(p, frame) : p;
}

Point3 TextureSampler::PointFrom(const Point3& p, RefFrame frame) const {
    return parent ? parent->PointFrom(p, frame) : p;
}

Point3 TextureSampler::VectorTo(const Point3& v, RefFrame frame) const {
    return parent ? parent->VectorTo(v, frame) : v;
}

Point3 TextureSampler::VectorFrom(const Point3& v, RefFrame frame) const {
    return parent ? parent->VectorFrom(v, frame) : v;
}

void TextureSampler::setTransforms(const Matrix3& pointToWorld, const Matrix3& pointToObject) {
    worldTransform = pointToWorld;
    objectTransform = pointToObject;
    hasWorldTransform = hasObjectTransform = true;
}
