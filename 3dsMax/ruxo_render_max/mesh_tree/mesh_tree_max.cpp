#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"

#include "foundation/zorutils/log.h"

namespace {

std::atomic<bool> watchingNodes = false;

/// The next of a target's dependents that is a mesh tree, or null.
MeshTreeMax* nextTree(DependentIterator& dependents) {
    while (ReferenceMaker* dependent = dependents.next()) {
        if (dependent->ClassID() == MeshTreeMax::classId) return static_cast<MeshTreeMax*>(dependent);
    }
    return nullptr;
}

bool hasSeveralDependents(ReferenceTarget& target) {
    DependentIterator dependents(target);
    return dependents.next() && dependents.next();
}

} // namespace

MeshTreeMax* MeshTreeMax::getOrCreate(INode* node, bool create, int32_t key) {
    if (!node) return nullptr;
    DependentIterator dependents(*node);
    MeshTreeMax* tree = nextTree(dependents);
    while (tree && tree->key != key) tree = nextTree(dependents);

    if (!tree && create) {
        tree = new MeshTreeMax(key);
        if (tree)
            tree->ReplaceReference(0, node);
        else
            logMessage("[WARNING] Not enough memory for a mesh tree! Its geometry will be ignored.\n");
    }
    if (tree && !watchingNodes.exchange(true)) {
        RegisterNotification(notifyNodeChanged, nullptr, Notification::nodeChanged);
    }
    return tree;
}

void MeshTreeMax::stopWatchingNodes() {
    if (watchingNodes.exchange(false))
        unregisterNotification(notifyNodeChanged, nullptr, Notification::nodeChanged);
}

void MeshTreeMax::notifyNodeChanged(void*, const NotifyInfo& info) {
    if (!info.callParameter) return;
    DependentIterator dependents(*static_cast<ReferenceTarget*>(info.callParameter));
    while (MeshTreeMax* tree = nextTree(dependents)) tree->stale = true;
}

RefResult MeshTreeMax::NotifyRefChanged(Interval, ReferenceTarget* target, PartId, RefMessage message, bool) {
    if (message == RefMessage::targetDeleted) return RefResult::deleteMe;
    if (message == RefMessage::change && target == sourceNode) stale = true;
    if (message == RefMessage::dependentRemoved && !hasSeveralDependents(*this)) stale = true;
    return RefResult::succeed;
}

bool MeshTreeMax::Update(Ticks time) {
    if (!stale && !meshCopy.faces().empty() && validity.contains(time)) return false;

    clear();
    copyMesh(time);
    stale = false;
    if (!build(static_cast<int>(meshCopy.faces().size()), Mode::boxes, Threads::one)) {
        logMessage("MeshTreeMax::Update out of memory\n");
        stale = true;
        return false;
    }
    if (!meshCopy.faces().empty()) meshCopy.buildRenderNormals();
    return true;
}

void MeshTreeMax::copyMesh(Ticks time) {
    Object* evaluated = sourceNode ? sourceNode->evalWorldState(time).object : nullptr;
    validity = evaluated ? evaluated->validity(time) : Interval::never();
    Object* converted = evaluated ? evaluated->convertToType(time, triObjectClassID) : nullptr;
    if (!converted) return meshCopy.FreeAll();

    meshCopy.DeepCopy(
        static_cast<TriObject*>(converted)->mesh,
        {MeshChannel::topology, MeshChannel::geometry, MeshChannel::maps, MeshChannel::displayAttributes});
    if (converted != evaluated) converted->DeleteMe();
}

Triangle MeshTreeMax::triangleOf(int face) const {
    const std::span<const Point3> vertices = meshCopy.vertices();
    const auto& [a, b, c] = meshCopy.faces()[face].corner;
    return {{vertices[a], vertices[b], vertices[c]}};
}

bool MeshTreeMax::getTriangle(int face, Vector (&corners)[3]) const {
    if (face < 0 || face >= std::ssize(meshCopy.faces())) return false;
    std::ranges::copy(triangleOf(face).corner, corners);
    return true;
}

Box MeshTreeMax::getBBox(int face) const {
    const auto [a, b, c] = triangleOf(face).corner;
    return {minEach(minEach(a, b), c), maxEach(maxEach(a, b), c)};
}

float MeshTreeMax::distanceSq(int face, const Vector& point) const {
    return lengthSqr(closestPointOnFace(face, point) - point);
}

Vector MeshTreeMax::closestPointOnFace(int face, const Vector& point) const {
    return closestPointOnTriangle(triangleOf(face), point, meshCopy.BaryCoords(face, point));
}

MeshTreeMax::HitKind MeshTreeMax::intersectObject(int face, Ray& ray, float) const {
    return intersectTriangleWatertight(triangleOf(face), ray, edgeOrientation(meshCopy.faces()[face].corner));
}

Vector MeshTreeMax::faceNormal(int face, const Ray& ray) const {
    if (meshCopy.faces().empty()) return {1, 0, 0};
    const Triangle normals{{cornerNormal(face, 0), cornerNormal(face, 1), cornerNormal(face, 2)}};
    return normals.at(meshCopy.BaryCoords(face, ray.at(ray.tmax)));
}

Vector MeshTreeMax::cornerNormal(int face, int corner) const {
    const Face& record = meshCopy.faces()[face];
    const std::span<const RenderNormal> normals = meshCopy.renderNormals(record.corner[corner]);
    if (normals.size() == 1) return normals[0].normal;

    Vector sum{};
    for (const RenderNormal& candidate : normals) {
        if (candidate.smoothingGroups & record.smoothingGroups) sum += candidate.normal;
    }
    // A face in no smoothing group is flat.
    return sum == Vector{} ? triangleOf(face).normal() : sum;
}
