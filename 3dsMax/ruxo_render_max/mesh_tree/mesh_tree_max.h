#pragma once

#include "3dsMax/ruxo_render_max/mesh_tree/triangle.h"
#include "platform/host/node.h"
#include "platform/host/notifications.h"

#include <atomic>

/// A copy of a node's mesh, in its object's space, and a tree whose objects are the faces.
///
/// Everyone who asks for the same node and key shares one tree, so `getOrCreate` and `Update` are called
/// under `sharedSceneLock`. The host deletes the tree with its node, or when its last dependent lets go.
class MeshTreeMax final : public ZORUtils::ZorKDTree, public ReferenceTarget {
public:
    static constexpr ClassId classId{0x18071679, 0x145247eb};

    /// Null without a node, when there is no such tree and `create` is false, or when memory runs out. A
    /// new tree is empty until it is updated.
    static MeshTreeMax* getOrCreate(INode* node, bool create, int32_t key = 0);
    /// Withdraws `notifyNodeChanged` from the host, until `getOrCreate` next finds or makes a tree.
    static void stopWatchingNodes();

    /// Brings the mesh and the tree up to date for `time`. True when it rebuilt them; false when there was
    /// no need, or when memory ran out and left the tree empty.
    bool Update(Ticks time);

    INode* node() const { return sourceNode; }
    Mesh& mesh() { return meshCopy; }
    Vector closestPointOnFace(int face, const Vector& point) const;
    /// The smoothed normal where `ray` hit the face. It is not normalised.
    Vector faceNormal(int face, const Ray& ray) const;

    Box getBBox(int face) const override;
    float distanceSq(int face, const Vector& point) const override;
    HitKind intersectObject(int face, Ray& ray, float time) const override;
    Vector getNormal(int face, const Ray& ray) const override { return faceNormal(face, ray); }
    bool getTriangle(int face, Vector (&corners)[3]) const override;

    ClassId ClassID() const override { return classId; }
    int referenceCount() const override { return 1; }
    ReferenceTarget* GetReference(int) override { return sourceNode; }
    void SetReference(int, ReferenceTarget* target) override { sourceNode = static_cast<INode*>(target); }
    RefResult NotifyRefChanged(Interval, ReferenceTarget* target, PartId, RefMessage message, bool) override;
    bool isDeletedWhenUnreferenced() const override { return true; }
    bool isTransient() const override { return true; }

private:
    explicit MeshTreeMax(int32_t key) : key(key) {}

    static void notifyNodeChanged(void*, const NotifyInfo& info);

    void copyMesh(Ticks time);
    Triangle triangleOf(int face) const;
    Vector cornerNormal(int face, int corner) const;

    std::atomic<bool> stale = false;
    const int32_t key;
    Interval validity = Interval::never();
    Mesh meshCopy;
    INode* sourceNode = nullptr;
};
