/*
 * Builds closed triangle meshes from vertices and index triples, which are gathered in local lists
 * and handed to the mesh in one call. Faces share their vertices by index.
 */
#include "standin/host/shapes.h"

#include <vector>

namespace standin {

void makeBox(Mesh& mesh, const Box& box) {
    std::vector<Point3> vertices;
    for (int corner = 0; corner < 8; ++corner) vertices.push_back(box.corner(corner));

    // Each row goes round its side, so a to c is a diagonal: {0, 2, 3, 1} splits into the faces 0,
    // 2, 3 and 0, 3, 1.
    constexpr int32_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<Face> faces;
    for (const auto& [a, b, c, d] : sides) faces.insert(faces.end(), {Face{{a, b, c}}, Face{{a, c, d}}});
    mesh.setGeometry(vertices, faces);
}

void makeSphere(Mesh& mesh, float radius, int rings) {
    // Twice as many segments as rings lets one step serve both angles: 16 rings over half a turn
    // and 32 segments over a whole one.
    const int segments = 2 * rings;
    const float step = pi / static_cast<float>(rings);
    std::vector<Point3> vertices{{0, 0, radius}, {0, 0, -radius}};
    for (int ring = 1; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const float polar = step * static_cast<float>(ring);
            const float azimuth = step * static_cast<float>(segment);
            const float across = std::sin(polar);
            vertices.push_back(
                radius * Point3(across * std::cos(azimuth), across * std::sin(azimuth), std::cos(polar)));
        }
    }

    // The poles are vertices 0 and 1, and the rings between them follow from 2 on. The remainder
    // closes the seam: with 32 segments, segment 32 of ring 1 is vertex 2 again.
    const auto vertex = [&](int ring, int segment) {
        return ring == 0 ? 0 : ring == rings ? 1 : 2 + (ring - 1) * segments + segment % segments;
    };
    constexpr uint32_t smooth = 1;
    std::vector<Face> faces;
    for (int ring = 0; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            const int32_t a = vertex(ring, segment), b = vertex(ring + 1, segment);
            const int32_t c = vertex(ring + 1, segment + 1), d = vertex(ring, segment + 1);
            // At a pole two corners of the quad are the same vertex, so one of its two triangles
            // has no area and is left out.
            if (b != c) faces.push_back({{a, b, c}, smooth});
            if (a != d) faces.push_back({{a, c, d}, smooth});
        }
    }
    mesh.setGeometry(vertices, faces);
}

} // namespace standin
