/*
 * Stores a triangle mesh with its map channels, and derives normals, barycentric coordinates and
 * open edges from it. `setGeometry` replaces the whole storage, so the maps and normals of the old
 * geometry go too, and it points the views that the other methods read at the new vectors. Normals
 * have to be built with `buildRenderNormals` before `renderNormals` has any to give.
 */
#include "platform/host/mesh.h"

#include <algorithm>
#include <map>
#include <vector>

struct Mesh::Storage {
    struct Geometry {
        std::vector<Point3> vertices;
        std::vector<Face> faces;
    };

    Geometry geometry;
    std::map<int, Geometry> maps;
    /// By vertex; empty until they are built.
    std::vector<std::vector<RenderNormal>> normals;
};

namespace {

/// Adds a face's normal to the surface that it continues at a vertex, joining surfaces that it bridges.
void addFaceNormal(std::vector<RenderNormal>& surfaces, RenderNormal face) {
    // Taken before the loop widens the face's groups, so that surfaces are matched against the
    // face's own. A face in groups 1 and 2 joins a surface of group 1 and one of group 2, though
    // these share nothing with each other. A face without groups matches nothing and starts a
    // surface of its own.
    const uint32_t groups = face.smoothingGroups;
    const auto continues = [groups](const RenderNormal& surface) { return surface.smoothingGroups & groups; };
    for (const RenderNormal& surface : surfaces) {
        if (!continues(surface)) continue;
        face.normal += surface.normal;
        face.smoothingGroups |= surface.smoothingGroups;
    }
    // `continues` still tests the original groups, so exactly the surfaces summed above go, and
    // `face` stands in for them.
    std::erase_if(surfaces, continues);
    surfaces.push_back(face);
}

} // namespace

Mesh::Mesh() : storage(new Storage) {}

Mesh::~Mesh() {
    delete storage;
}

MapChannel Mesh::mapChannel(int channel) const {
    // Looked up with `find`, since indexing the map would add an empty channel.
    const auto found = storage->maps.find(channel);
    return found == storage->maps.end() ? MapChannel{}
                                        : MapChannel{found->second.vertices, found->second.faces};
}

// The new storage is complete before it replaces the old, so the spans may even point into this
// mesh.
void Mesh::setGeometry(std::span<const Point3> vertices, std::span<const Face> faces) {
    *storage = {{{vertices.begin(), vertices.end()}, {faces.begin(), faces.end()}}, {}, {}};
    vertexView = storage->geometry.vertices;
    faceView = storage->geometry.faces;
}

void Mesh::setMapChannel(int channel, const MapChannel& map) {
    storage->maps[channel] = {{map.vertices.begin(), map.vertices.end()},
                              {map.faces.begin(), map.faces.end()}};
}

void Mesh::DeepCopy(const Mesh& source, Flags<MeshChannel> channels) {
    // A channel that is not asked for ends up empty, whatever this mesh held before.
    setGeometry(channels.has(MeshChannel::geometry) ? source.vertices() : std::span<const Point3>(),
                channels.has(MeshChannel::topology) ? source.faces() : std::span<const Face>());
    // Has to follow `setGeometry`, which clears the maps.
    if (channels.has(MeshChannel::maps)) storage->maps = source.storage->maps;
}

void Mesh::FreeAll() {
    setGeometry({}, {});
}

Point3 Mesh::BaryCoords(int face, const Point3& point) const {
    const auto& [a, b, c] = faceView[face].corner;
    const Point3 ab = vertexView[b] - vertexView[a];
    const Point3 ac = vertexView[c] - vertexView[a];
    const Point3 normal = cross(ab, ac);
    const float areaSqr = lengthSqr(normal);
    // A face without area would make the divisions below divide by zero.
    if (areaSqr == 0.0f) return {};

    const Point3 ap = point - vertexView[a];
    const float weightB = dot(cross(ap, ac), normal) / areaSqr;
    const float weightC = dot(cross(ab, ap), normal) / areaSqr;
    return {1.0f - weightB - weightC, weightB, weightC};
}

void Mesh::buildRenderNormals() {
    // Normals last until `setGeometry` clears them, so repeated calls cost nothing.
    if (!storage->normals.empty()) return;
    storage->normals.resize(vertexView.size());
    for (const Face& face : faceView) {
        const auto& [a, b, c] = face.corner;
        // Brought to unit length before it is summed, so that large and small faces count alike.
        const Point3 normal = normalize(cross(vertexView[b] - vertexView[a], vertexView[c] - vertexView[a]));
        for (const int32_t vertex : face.corner) {
            addFaceNormal(storage->normals[vertex], {normal, face.smoothingGroups});
        }
    }
    for (std::vector<RenderNormal>& surfaces : storage->normals) {
        // The sums are not of unit length: two perpendicular normals add up to a length of about
        // 1.41.
        for (RenderNormal& surface : surfaces) surface.normal = normalize(surface.normal);
    }
}

std::span<const RenderNormal> Mesh::renderNormals(int vertex) const {
    return storage->normals.empty() ? std::span<const RenderNormal>() : storage->normals[vertex];
}

bool Mesh::hasOpenEdges() const {
    std::map<std::pair<int32_t, int32_t>, int> facesOfEdge;
    for (const Face& face : faceView) {
        // The ends are sorted because neighbouring faces may run along their edge in opposite
        // directions: 3 to 7 and 7 to 3 both count for (3, 7).
        for (int k = 0; k < 3; ++k) ++facesOfEdge[std::minmax(face.corner[k], face.corner[(k + 1) % 3])];
    }
    // An edge of three or more faces does not count as open, and a mesh without faces has no open
    // edge.
    return std::ranges::any_of(facesOfEdge, [](const auto& edge) { return edge.second == 1; });
}
