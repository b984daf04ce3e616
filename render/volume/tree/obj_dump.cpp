/*
 * Draws a built tree as one OBJ file per level. Each level has a writer that gathers its boxes in
 * memory while the tree is walked, and the writers are printed afterwards. A writer that ran short
 * of memory prints nothing, so no level appears in part.
 */
#include "render/volume/tree/obj_dump.h"

#include "foundation/os/file.h"
#include "foundation/zorutils/string.h"

#include <array>

namespace {

/// Collects quads and prints them as Wavefront OBJ text. No two quads share a vertex.
class ObjDumpWriter {
public:
    // Once an append has failed, `complete` stays false and later quads are not tried.
    void addQuad(const std::array<Vector, 4>& corners) { complete = complete && quads.append(corners); }

    void addBox(const Box& box) {
        // The corners of a face share one bit of their numbers, and neighbours in a row differ in
        // one bit, so each row goes round its face: 1, 3, 7, 5.
        constexpr int faces[6][4] = {{0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7},
                                     {2, 0, 4, 6}, {4, 5, 7, 6}, {0, 2, 3, 1}};
        for (const auto& [a, b, c, d] : faces)
            addQuad({box.corner(a), box.corner(b), box.corner(c), box.corner(d)});
    }

    bool isComplete() const { return complete; }

    void write(std::FILE* file) const {
        std::fputs("# Vertices\n", file);
        for (const auto& quad : quads)
            for (const Vector& p : quad) std::fprintf(file, "%s %f %f %f\n", "v", p.x, p.y, p.z);
        std::fputs("# Faces\n", file);
        std::fputs("# Quad Faces\n", file);
        // OBJ counts vertices from 1, so the second quad is 5 6 7 8.
        for (int first = 1; first <= 4 * quads.count(); first += 4)
            std::fprintf(file, "f %d %d %d %d\n", first, first + 1, first + 2, first + 3);
    }

private:
    RuxUtils::GrowTable<std::array<Vector, 4>> quads;
    bool complete = true;
};

/// Gives the boxes below `subtree`, which lies at `level`, to their levels' writers; an empty child has none.
/// Returns the deepest level that got one, or 0.
int collectBoxes(QNDTree::NodeRef subtree, int level, ObjDumpWriter* writers) {
    // A leaf adds nothing here, as its box was already drawn from its parent node.
    if (subtree.isEmpty() || subtree.isLeaf()) return 0;
    const QNDTree::Node& node = subtree.node();
    int deepest = 0;
    for (const int side : {0, 1}) {
        if (node.children[side].isEmpty()) continue;
        writers[level + 1].addBox(node.boxes[side]);
        deepest = level + 1;
    }
    const int second = collectBoxes(node.children[1], level + 1, writers);
    const int first = collectBoxes(node.children[0], level + 1, writers);
    return std::max({deepest, first, second});
}

void writeLevel(const ObjDumpWriter& writer, const char* pathPrefix, int level) {
    const ZorString path = ZorString::format("%s_%d.obj", pathPrefix, level);
    if (!writer.isComplete() || path.empty()) return;
    if (std::FILE* file = os::openFile(path.ptr(), "w")) {
        writer.write(file);
        std::fclose(file);
    }
}

} // namespace

void dumpTreeToOBJ(const QNDTree& tree, const char* pathPrefix) {
    OwnedArray<ObjDumpWriter> writers;
    // The root counts as depth 1 and index 0 holds the bounds, so a depth of 3 needs indices 0 to
    // 3.
    if (!writers.allocate(static_cast<size_t>(tree.depth) + 1)) return;
    writers[0].addBox(tree.bounds);
    const int deepest = collectBoxes(tree.root, 1, writers.data());
    // When the root is a leaf or empty, `deepest` is 0 and only the bounds are written.
    for (int level = 0; level <= deepest; ++level)
        writeLevel(writers[static_cast<size_t>(level)], pathPrefix, level);
}
