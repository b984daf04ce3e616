#pragma once

#include "foundation/ruxutils/grow_table.h"
#include "foundation/ruxutils/sync.h"
#include "foundation/zorutils/array.h"
#include "platform/renderer/geometry.h"
#include "platform/simulator/node_block_pool.h"
#include "volume/march/volume_finder.h"

#include <atomic>
#include <cstddef>

/// What a primitive of the tree belongs to. It may have to be loaded before the primitive is tested.
class PrimitiveOwner : public RuxUtils::GeometryGenerator {
public:
    RuxUtils::Shadeable* getShadeable() override { return nullptr; }

    /// Set for an owner that must stay loaded while a ray holds a hit on it.
    void* dynamicData = nullptr;
};

/// Loads and unloads owners for the tree. It is called from all render threads at once.
class PrimitiveOwnerManager {
public:
    virtual void load(int32_t thread, PrimitiveOwner& owner) = 0;
    virtual void unload(int32_t thread, PrimitiveOwner& owner) = 0;
    /// True when no load is needed.
    virtual bool isReady(PrimitiveOwner& owner) = 0;
    virtual void hold(int32_t thread, PrimitiveOwner& owner) = 0;
    virtual void unhold(int32_t thread, PrimitiveOwner& owner) = 0;
    /// False when an owner, once loaded, never needs loading again.
    virtual bool loadsAreTemporary() = 0;

protected:
    ~PrimitiveOwnerManager() = default;
};

/// A primitive that can be put in the tree, which then owns it.
class TreePrimitive : public RuxUtils::DynamicPrimitive<RuxUtils::StaticBox>, public HeapObject {
public:
    /// From 0, in the order of adding.
    int32_t number = 0;
};

struct PrimitiveRecord {
    static constexpr int32_t ownerLoadedForGood = 2;

    int32_t flags;
    /// Null when there is nothing to test.
    TreePrimitive* primitive;
    /// Null when nothing needs loading.
    PrimitiveOwner* owner;
    /// In world space.
    Box box;
};
static_assert(sizeof(PrimitiveRecord) == 48 && offsetof(PrimitiveRecord, box) == 24);

/// A volume that a query found.
using VolumeShaderBBoxIntersectEntry = VolumeOnRay;

/// The bounding-volume hierarchy over the volumes of a scene. The main plug-in creates it, chooses its
/// settings and destroys it; the library fills it before rendering, builds it at the first query, and queries
/// it (render/volume/tree).
struct QNDTree {
    struct Node;
    struct Query;
    class Collector;

    /// An inner node, or a run of `primitives`.
    class NodeRef {
    public:
        NodeRef() = default;
        explicit NodeRef(const Node* node) : bits(reinterpret_cast<uint64_t>(node)) {}
        NodeRef(int32_t first, int32_t count)
            : bits(uint64_t(count) << 32 | uint64_t(first) << 1 | leafBit) {}

        bool isEmpty() const { return bits <= leafBit; }
        bool isLeaf() const { return bits & leafBit; }
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        const Node& node() const { return *reinterpret_cast<const Node*>(bits); }
        int32_t first() const { return int32_t(uint32_t(bits) >> 1); }
        int32_t count() const { return int32_t(bits >> 32); }

    private:
        static constexpr uint64_t leafBit = 1;
        uint64_t bits = 0;
    };

    struct alignas(64) Node {
        NodeRef children[2];
        Box boxes[2];
    };

    /// A subtree that a traversal has yet to visit, and where the ray enters it.
    struct StackEntry {
        NodeRef subtree;
        float entry;
    };

    enum class BuildMode : int32_t { binned = 0, binnedAlias = 1, morton = 2, midpoint = 3 };

    static constexpr int32_t atEnd = -1;

    QNDTree() = default;
    virtual ~QNDTree();
    /// Takes over `primitive`, which may be null, and gives it its number. The caller holds `lock`. False,
    /// with the primitive deleted, when memory is short.
    virtual bool add(int32_t position, TreePrimitive* primitive, PrimitiveOwner* owner, int32_t number);

    /// Deletes the primitives, frees everything, and leaves the tree unbuilt and not `enabled`.
    void release();

    std::byte reserved0[8] = {};
    /// Around everything that was added.
    Box bounds = Box::empty();
    NodeRef root;
    /// For each thread, null until its first traversal.
    StackEntry** threadStacks = nullptr;
    int32_t threadStackCount = 0;
    /// The root is at depth 1.
    int32_t depth = 0;
    /// A setting: where the build stops splitting.
    int32_t maxDepth = 64;
    std::byte reserved1[12] = {};
    /// A setting. Without one, no owner is ever loaded.
    PrimitiveOwnerManager* ownerManager = nullptr;
    std::byte reserved2[8] = {};
    int64_t primitiveCount = 0;
    NodeBlockPool<Node> nodes;
    std::byte reserved3[40] = {};
    /// What was added and is not in the hierarchy yet.
    NodeBlockPool<PrimitiveRecord> records;
    std::byte reserved4[40] = {};
    int32_t buildCount = 0;
    /// `buildCount` records, in the order of the leaves.
    PrimitiveRecord* primitives = nullptr;
    /// Only during a Morton build.
    uint64_t* mortonCodes = nullptr;
    /// The records that have an owner, by the owner's address.
    RuxUtils::GrowTable<PrimitiveRecord*> ownedRecords;
    /// A setting. An unknown value builds no hierarchy.
    BuildMode buildMode = BuildMode::binned;
    /// A setting: the start of the names of OBJ files that show each level of the tree, or null.
    const char* dumpPath = nullptr;
    /// The owner of every volume's box.
    PrimitiveOwner defaultOwner;
    std::byte reserved5[40 - sizeof(PrimitiveOwner)] = {};
    /// Guards `add` and the build.
    RuxUtils::CriticalSection lock;
    /// For each thread, a bit for each primitive number. All are clear between queries.
    ZorArray<ZeroedArray<uint64_t>> visitedBits;
    int32_t visitedWords = 0;
    /// A setting: queries come with thread indices below it.
    int32_t threadCount = 1;
    /// A setting: the march steps that one ray may spend on volumes. It is the renderer's "Max transparency
    /// levels", or -1.
    int32_t stepBudget = -1;
    /// The most march steps that one volume takes to cross.
    int32_t maxVolumeSteps = 1;
    /// The most volumes that one ray is given.
    int32_t resultLimit = 0;
    /// For each thread, the buffer that its queries fill.
    ZorArray<ZeroedArray<VolumeShaderBBoxIntersectEntry>> results;
    int32_t resultCapacity = 0;
    std::atomic<bool> built = false;
    /// A setting: whether callers may use the tree.
    std::atomic<bool> enabled = false;
    /// `bounds` as it was at the build.
    Box builtBounds = Box::empty();
    /// A setting: whether the threads' buffers are made by the build, and not by each thread's first query.
    bool preallocate = false;
    /// Memory ran out in the build or in a query.
    std::atomic<bool> failed = false;
};

static_assert(sizeof(QNDTree::Node) == 64);
static_assert(offsetof(QNDTree, bounds) == 16 && offsetof(QNDTree, root) == 40 &&
              offsetof(QNDTree, threadStacks) == 48);
static_assert(offsetof(QNDTree, maxDepth) == 64 && offsetof(QNDTree, ownerManager) == 80 &&
              offsetof(QNDTree, primitiveCount) == 96);
static_assert(offsetof(QNDTree, nodes) == 104 && offsetof(QNDTree, records) == 192 &&
              offsetof(QNDTree, buildCount) == 280);
static_assert(offsetof(QNDTree, ownedRecords) == 304 && offsetof(QNDTree, buildMode) == 328 &&
              offsetof(QNDTree, defaultOwner) == 344);
static_assert(offsetof(QNDTree, lock) == 384 && offsetof(QNDTree, visitedBits) == 424 &&
              offsetof(QNDTree, stepBudget) == 464);
static_assert(offsetof(QNDTree, results) == 480 && offsetof(QNDTree, built) == 516 &&
              offsetof(QNDTree, enabled) == 517);
static_assert(offsetof(QNDTree, builtBounds) == 520 && offsetof(QNDTree, preallocate) == 544 &&
              offsetof(QNDTree, failed) == 545);
