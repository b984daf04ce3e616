#pragma once

#include "platform/host/types.h"

#include <span>

/// A triangle. Its corners run anticlockwise when seen from outside.
struct Face {
    int32_t corner[3];
    /// One bit for each smoothing group. Faces that share a bit are shaded as one surface.
    uint32_t smoothingGroups = 0;
};

/// The unit normal that a vertex has for the faces of some smoothing groups.
struct RenderNormal {
    Point3 normal;
    uint32_t smoothingGroups;
};

/// The texture coordinates of one map channel. Its faces go with the mesh's, and index its own vertices.
struct MapChannel {
    std::span<const Point3> vertices;
    std::span<const Face> faces;
};

/// The parts of a mesh that a copy takes.
enum class MeshChannel : uint32_t { topology = 0x1, geometry = 0x2, maps = 0x4, displayAttributes = 0x80 };

/// A triangle mesh in its object's space.
class Mesh {
public:
    Mesh();
    Mesh(const Mesh&) = delete;
    ~Mesh();

    std::span<const Point3> vertices() const { return vertexView; }
    std::span<const Face> faces() const { return faceView; }
    /// Empty when the mesh lacks that channel.
    MapChannel mapChannel(int channel) const;

    void setGeometry(std::span<const Point3> vertices, std::span<const Face> faces);
    void setMapChannel(int channel, const MapChannel& map);
    /// Becomes a copy of those parts of `source`, without normals.
    void DeepCopy(const Mesh& source, Flags<MeshChannel> channels);
    void FreeAll();

    /// The weights of a face's corners at the foot of `point` in its plane. They are negative beyond the
    /// opposite edge, and all zero for a face without area.
    Point3 BaryCoords(int face, const Point3& point) const;

    /// Builds the normals unless they are up to date.
    void buildRenderNormals();
    /// The normals of a vertex, one for each surface that meets there; none before they are built.
    std::span<const RenderNormal> renderNormals(int vertex) const;

    /// Whether any edge belongs to one face only.
    bool hasOpenEdges() const;

private:
    struct Storage;
    Storage* storage;
    std::span<const Point3> vertexView;
    std::span<const Face> faceView;
};
