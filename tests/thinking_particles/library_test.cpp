/*
 * Checks what the library's operators share with the particle host, and how they work together on
 * cached frames. The `Library` tests cover registration, stored identities and frame loading, then
 * run birth, force and sample in one system and compare each new particle with values worked out
 * from the grid. The `BirthState` tests follow the group that a birth operator uses through
 * deletion, undo, saving and copying.
 */
#include "standin/host/chunks.h"
#include "standin/host/remap.h"
#include "tests/support/heap_faults.h"
#include "tests/thinking_particles/operator_fixture.h"

namespace {

using namespace GridChannels;
using standin::TuvoFrame;
using test::constant;
using test::frameTicks;
using test::isNear;
using test::Operator;

using Library = test::OperatorTest;

TEST_F(Library, NeedsVersion6Point7OfTheParticleHost) {
    // 7.0 passes with minor 0 and 5.9 fails with minor 9, so the minor number counts only when the
    // major is 6.
    for (const auto& [major, minor, isSupported] :
         {std::tuple(5, 9, false), {6, 6, false}, {6, 7, true}, {7, 0, true}}) {
        particleHost.majorVersion = major;
        particleHost.minorVersion = minor;
        EXPECT_EQ(library.isTPVersionSupported(), isSupported) << major << '.' << minor;
    }
}

TEST_F(Library, RegistersEachOperatorOnceWhenItCan) {
    // Without the sub-class manager the first call adds nothing, and it must not count as done:
    // the next call registers all three, and the one after that adds no duplicates.
    particleHost.hasSubClassManager = false;
    library.registerTPOperators();
    particleHost.hasSubClassManager = true;
    EXPECT_TRUE(particleHost.operatorClasses.empty());
    library.registerTPOperators();
    library.registerTPOperators();
    EXPECT_EQ(particleHost.operatorClasses, (std::vector{birthClass, forceClass, sampleClass}));
}

// A saved scene finds a plug-in class by its class ID and a parameter by its number, so a change
// to these values would keep old scenes from loading as they were.
TEST_F(Library, KeepsTheIdentitiesThatScenesStore) {
    const std::tuple<ClassDesc2*, ClassId, std::u16string_view, size_t, size_t> classes[] = {
        {birthClass, {0x752a4041, 0xb72d7b7f}, u"Zorvane TP Birth", 12, 3},
        {forceClass, {0x155a4c21, 0xb72d7471}, u"Zorvane TP Force", 5, 0},
        {sampleClass, {0x75ca4c21, 0xb72d7170}, u"Zorvane TP Sample", 3, 7}};
    for (const auto& [kind, id, name, inputs, outputs] : classes) {
        standin::OperatorNode& node = add(kind).node;
        EXPECT_TRUE(kind->ClassID() == id && node.op.ClassID() == id && node.op.className() == name);
        EXPECT_EQ(std::pair(node.inputs.size(), node.outputs.size()), std::pair(inputs, outputs));
        EXPECT_NE(node.op.GetInOutputName(&node, int(inputs) - 1, true), nullptr);
        EXPECT_EQ(node.op.GetInOutputName(&node, int(inputs), true), nullptr);
        EXPECT_EQ(node.op.GetInOutputName(&node, int(outputs), false), nullptr);
    }
    EXPECT_EQ(Operator{system.node(0)}.idOf(u"mass variation"), 11);
    EXPECT_EQ(Operator{system.node(0)}.idOf(u"fd"), 107);
    EXPECT_EQ(Operator{system.node(1)}.idOf(u"seed"), 6);
}

TEST_F(Library, PicksOnlySimulators) {
    INode& simulator = addSimulator("none.tuv");
    INode& teapot = scene.addNode(u"Teapot", &scene.make<TriObject>());
    for (ClassDesc2* kind : {birthClass, forceClass, sampleClass}) {
        EXPECT_EQ(add(kind, &simulator).block().getNode(0), &simulator);
        EXPECT_EQ(add(kind, &teapot).block().getNode(0), nullptr);
    }
}

TEST_F(Library, VoidsCachedTimesWhenParametersChange) {
    const Operator force = add(forceClass);
    system.step(frameTicks);
    ASSERT_EQ(force.node.op.cachedTimes[0], frameTicks);
    force.set(u"influence", 5);
    EXPECT_EQ(force.node.op.cachedTimes, (std::array{noTime, noTime}));
}

TEST_F(Library, BearsPushesAndSamplesFromTwoSimulatorsOverSeveralSteps) {
    // In frame n the wind blows 30 n cells a second, and the other simulator's fuel is n + x / 100.
    for (const int n : {1, 2, 3}) {
        TuvoFrame wind({4, 3, 2});
        // Only the 3 by 2 cells with x = 1 are hot, which makes 6 births in each step.
        wind.addGrid(ChT, [](const Vector& cell) { return cell.x == 1 ? 900.0f : 0.0f; });
        wind.addVectorGrid(ChVelX, constant(Vector(30.0f * n, 0, 0)));
        wind.write(test::scratchPath("wind" + std::to_string(n) + ".tuv"));
        TuvoFrame fuel({12, 12, 12});
        fuel.addGrid(ChFuel, [n](const Vector& cell) { return n + cell.x / 100; });
        fuel.write(test::scratchPath("fuel" + std::to_string(n) + ".tuv"));
    }
    INode& windNode = addSimulator("wind#.tuv");
    const Operator birth = add(birthClass, &windNode).set(u"rate_percent", 200);
    const Operator force = add(forceClass, &windNode);
    const Operator sample = add(sampleClass, &addSimulator("fuel#.tuv", Transform::translation(Vector(-4))));
    standin::OperatorNode& data = system.add(new standin::ParticleData);
    force.node.connect(u"Particle", birth.node, u"*Born Particle");
    data.connect(u"Particle", birth.node, u"*Born Particle");
    sample.node.connect(u"Position", data, u"Position");
    const auto& fuel = watch<float>(sample, u"Fuel");

    for (const int n : {1, 2, 3}) {
        system.step(frameTicks);
        ASSERT_EQ(particles.size(), 6u * n);
        // The probe runs only for particles born in the step, so both lists grow by 6 and share
        // their indices.
        ASSERT_EQ(fuel.size(), particles.size());
        for (size_t id = particles.size() - 6; id < particles.size(); ++id) {
            const standin::Particle& particle = particles[id];
            // The step moves a particle after its push, so going back by one step's travel finds
            // where it was born.
            const Vector birthplace = particle.position - particle.velocity * frameTicks;
            // Births lie up to half a cell from the cell's centre, so those of the outer cells can
            // fall outside the grid, for example at y = -0.3, where no wind pushes them.
            const bool isInGrid = Box{Vector(0), {3, 2, 1}}.contains(birthplace);
            EXPECT_NEAR(birthplace.x, 1, 0.5f);
            EXPECT_NEAR(particle.velocity.x * frameTicks, isInGrid ? n : 0, 1e-4f);
            // Cell 0 of the fuel grid stands at x = -4, so a birth at x = 1.2 in frame 2 reads 2 +
            // 5.2 / 100 = 2.052.
            EXPECT_NEAR(fuel[id], n + (birthplace.x + 4) / 100, 1e-4f);
        }
        EXPECT_EQ(loader.held.size(), 2u);
    }
    // Guards against a pass in which nearly all births fell outside the wind.
    EXPECT_GT(std::ranges::count_if(particles, [](const auto& p) { return p.velocity.x > 0; }), 3);
    // Three operators use two simulators, yet a frame is asked for once per simulator, because
    // birth and force share theirs.
    EXPECT_EQ(loader.requests, (std::vector{1, 1, 2, 2, 3, 3}));
    library.releaseCachedFrames();
    EXPECT_TRUE(loader.held.empty());
}

/// A grid channel of a cache that another program wrote, as that program's listing of its cells gives it.
struct ListedChannel {
    static constexpr Vec3i resolution = {13, 8, 21};
    std::vector<float> cells;

    explicit ListedChannel(int channel) : cells(size_t(resolution.cellCount())) {
        const std::string bytes =
            test::readFile(test::dataPath("caches/v3_slabs.grid." + std::to_string(channel) + ".f32"));
        // The copy below takes its length from the file, so a size other than 2184 floats would
        // overrun the vector or leave part of it unfilled.
        if (bytes.size() != cells.size() * sizeof(float)) throw std::runtime_error("the listing is missing");
        std::memcpy(cells.data(), bytes.data(), bytes.size());
    }
    float at(int x, int y, int z) const { return cells[size_t(x + resolution.x * (y + resolution.y * z))]; }
    /// Trilinear, for a point in 0 <= g <= n - 1.
    float at(const Vector& g) const {
        float sum = 0;
        // Stopping at n - 2 keeps the upper corner in range at the last cell: for x = 12 the
        // corners are 11 and 12, with weights 0 and 1.
        const Vec3i low(std::min(int(g.x), resolution.x - 2), std::min(int(g.y), resolution.y - 2),
                        std::min(int(g.z), resolution.z - 2));
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3i c(low.x + (corner & 1), low.y + (corner >> 1 & 1), low.z + (corner >> 2));
            sum += at(c.x, c.y, c.z) * (1 - std::abs(g.x - c.x)) * (1 - std::abs(g.y - c.y)) *
                   (1 - std::abs(g.z - c.z));
        }
        return sum;
    }
};

TEST_F(Library, BearsPushesAndSamplesFromACacheOfAnotherWriter) {
    // The file's grid transform takes p to (2 p.x + 3, 5 - 2 p.z, 2 p.y - 1.5), and its frames last 1/32 s.
    const auto gridOf = [](const Vector& p) { return Vector(2 * p.x + 3, 5 - 2 * p.z, 2 * p.y - 1.5f); };
    // Undoes only the turn and the scale of `gridOf`, as offsets move points and not velocities. A
    // grid velocity of (0, 0, 2) becomes 1 along the world's y.
    const auto worldVelocity = [](const Vector& v) { return Vector(v.x / 2, v.z / 2, -v.y / 2); };
    const ListedChannel smoke(ChSmoke), vx(ChVelX), vy(ChVelY), vz(ChVelZ);
    // No cell's smoke lies between 0.8391 and 0.8488.
    std::vector<Vec3i> hotCells;
    for (int z = 0; z < smoke.resolution.z; ++z)
        for (int y = 0; y < smoke.resolution.y; ++y)
            for (int x = 0; x < smoke.resolution.x; ++x)
                if (smoke.at(x, y, z) > 0.844f) hotCells.emplace_back(x, y, z);
    ASSERT_EQ(hotCells.size(), 30u);

    test::writeFile(test::scratchPath("slabs.tuv"), test::readFile(test::dataPath("caches/v3_slabs.tuv")));
    INode& simulator = addSimulator("slabs.tuv");
    const Operator birth = add(birthClass, &simulator).set(u"use_t", 0).set(u"rate_percent", 200);
    // The curve jumps from 0 to 1 inside the gap between the cells' values, so chance plays no
    // part and the births are just the cells above 0.844.
    birth.setCurve(
        u"sd",
        {{0.840f, 0, 0}, {0.840f, 0, 0}, {0.840f, 0, 0}, {0.848f, 1, 0}, {0.848f, 1, 0}, {0.848f, 1, 0}});
    const Operator force = add(forceClass, &simulator);
    force.node.connect(u"Particle", birth.node, u"*Born Particle");
    const Operator sample = add(sampleClass, &simulator);
    standin::OperatorNode& data = system.add(new standin::ParticleData);
    data.connect(u"Particle", birth.node, u"*Born Particle");
    sample.node.connect(u"Position", data, u"Position");
    const auto& sampled = watch<float>(sample, u"Smoke");

    for (int step = 1; step <= 3; ++step) {
        system.step(frameTicks);
        ASSERT_EQ(particles.size(), hotCells.size() * step);
        // Births come in the order in which the loops gathered the cells, x fastest, so the nth
        // new particle belongs to the nth hot cell.
        for (size_t n = 0; n < hotCells.size(); ++n) {
            const size_t id = particles.size() - hotCells.size() + n;
            const standin::Particle& particle = particles[id];
            const Vector g = gridOf(particle.position - particle.velocity * frameTicks);
            ASSERT_TRUE(isNear(g, hotCells[n].toVector(), 0.5001f)) << id;
            // One cache frame's travel is spread over the step's 160 ticks, so the frame's 1/32 s
            // counts and not the step's own length.
            const Vector flow = worldVelocity({vx.at(g), vy.at(g), vz.at(g)}) * (0.03125f / frameTicks);
            EXPECT_TRUE(isNear(particle.velocity, flow, 1e-7f)) << id;
            EXPECT_NEAR(sampled[id], smoke.at(g), 1e-5f) << id;
        }
    }
    EXPECT_EQ(loader.requests.size(), 3u);
}

TEST_F(Library, AsksForAFrameOncePerTimeEvenIfItFails) {
    addCertainBirth(&addSimulator("missing#.tuv"));
    // Time 479 falls in frame 2, as 479 / 160 is 2.99. The zero step stays at that time and must
    // not ask again, though the file is missing.
    system.step(479);
    system.step(0);
    EXPECT_EQ(loader.requests, std::vector{2});
    library.releaseCachedFrames();
    // The lead brings the time to -1, for which frame 0 is asked.
    simulators[0].cacheLead = -480;
    system.step(0);
    EXPECT_EQ(loader.requests, (std::vector{2, 0}));
}

TEST_F(Library, LeavesParticlesAloneWithoutAFrame) {
    TuvoFrame frame({2, 2, 2});
    frame.addVectorGrid(ChVelX, constant(Vector(1)));
    INode& good = addSimulator(frame);
    INode& flatNode = addSimulator(frame, Transform::scaling({1, 0, 1}));
    frame.transform = Transform::scaling({1, 1, 0});
    // In turn: no simulator, no file, a node transform without an inverse, a frame transform
    // without one, and a good frame with no loader.
    INode* const cases[] = {nullptr, &addSimulator("missing.tuv"), &flatNode, &addSimulator(frame), &good};

    const Operator birth = addCertainBirth(nullptr);
    // The particle at 9 would lie outside the grid, so it shows that nothing is deleted when there
    // is no usable grid to test against.
    const Operator force = add(forceClass).set(u"delete_outside", 1);
    passParticlesTo(force);
    const std::vector<standin::Particle> before = {{.position = Vector(0.5f)}, {.position = Vector(9)}};
    particles = before;
    for (INode* simulator : cases) {
        if (simulator == &good) library.setFrameLoader(nullptr);
        for (const Operator& op : {birth, force}) op.block().setNode(0, 0, simulator);
        system.step(0);
        EXPECT_EQ(particles, before);
    }
    // The frame that the operators hold now has lost its loader.
    for (const Operator& op : {birth, force}) op.block().setNode(0, 0, &flatNode);
    flatNode.setTransform(0, Transform::identity());
    system.step(0);
    library.releaseCachedFrames();
    EXPECT_EQ(particles, before);
    EXPECT_EQ(loader.held.size(), 2u);
}

using BirthState = test::OperatorTest;

TEST_F(BirthState, TakesTheFirstNewGroupAndFollowsItsReplacement) {
    const Operator birth = addCertainBirth(&addSimulator(TuvoFrame()));
    PGroup& sparks = system.addGroup(u"Sparks");
    PGroup& embers = system.addGroup(u"Embers");
    EXPECT_EQ(groupOf(birth.node), &sparks);
    // The second change concerns a group that the operator has already left, so it must not clear
    // Embers.
    for (GroupReplacement change : {GroupReplacement{&sparks, &embers}, {&sparks, nullptr}})
        system.broadcast(DynEvent::groupReplaced, &change);
    system.step(frameTicks);
    EXPECT_EQ(particles.at(0).group, &embers);
}

TEST_F(BirthState, VoidsTheHostsTimesWhenItsParametersChangeOrItIsInvalidated) {
    const Operator birth = addCertainBirth(nullptr);
    constexpr std::array<Ticks, 2> unknown{noTime, noTime};
    DynOP& op = birth.node.op;
    op.cachedTimes = {160, 320};
    birth.set(u"combine", 0);
    EXPECT_EQ(op.cachedTimes, unknown);
    op.cachedTimes = {160, 320};
    system.broadcast(DynEvent::invalidate);
    EXPECT_EQ(op.cachedTimes, unknown);
}

TEST_F(BirthState, LosesADeletedGroupUntilThatIsUndone) {
    standin::Group& fire = system.addGroup(u"Fire");
    standin::Group& dust = system.addGroup(u"Dust");
    const Operator birth = add(birthClass);
    // Birth is added after Fire and Dust, so the new Sparks is the first group it takes. As a
    // child of Fire, Sparks goes when Fire is deleted.
    PGroup& sparks = system.addGroup(u"Sparks", &fire);
    system.deleteGroup(dust);
    EXPECT_EQ(groupOf(birth.node), &sparks);
    system.deleteGroup(fire);
    EXPECT_EQ(groupOf(birth.node), nullptr);
    scene.history.undo();
    EXPECT_EQ(groupOf(birth.node), &sparks);
    scene.history.redo();
    EXPECT_EQ(groupOf(birth.node), nullptr);

    scene.history.undo();
    // Letting go of the group must not depend on memory for an undo record.
    const test::HeapFault noUndoRecords(0, test::HeapFault::allOthers);
    system.deleteGroup(fire);
    EXPECT_EQ(groupOf(birth.node), nullptr);
}

TEST_F(BirthState, IsSavedAndLoaded) {
    const Operator saved = add(birthClass, &addSimulator("none.tuv")).set(u"size", 7);
    saved.setCurve(u"sd", {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}});
    standin::ChunkWriter groupless;
    ASSERT_EQ(saved.node.op.Save(&groupless), IOResult::ok);
    EXPECT_EQ(groupless.chunks, (std::vector<standin::Chunk>{{1, {"\x5F\x02\0\0", 4}}}));

    standin::ChunkWriter own, parameters;
    // Two empty places put the group at index 2, which chunk 2 then stores in place of a pointer.
    own.objects = {nullptr, nullptr, &system.addGroup(u"Sparks")};
    ASSERT_EQ(saved.node.op.Save(&own), IOResult::ok);
    ASSERT_EQ(saved.block().Save(&parameters), IOResult::ok);
    EXPECT_EQ(own.chunks.back(), (standin::Chunk{2, {"\x02\0\0\0", 4}}));

    // A second group of the same name shows that the index and not the name finds it. `loaded`
    // comes after both groups, so it has none until the pointers are patched.
    PGroup& reloadedGroup = system.addGroup(u"Sparks");
    const Operator loaded = add(birthClass);
    standin::ChunkReader ownFile(own.chunks), parameterFile(parameters.chunks);
    ASSERT_EQ(loaded.node.op.Load(&ownFile), IOResult::ok);
    ASSERT_EQ(loaded.block().Load(&parameterFile), IOResult::ok);
    ownFile.patchPointers({nullptr, nullptr, &reloadedGroup});
    EXPECT_EQ(groupOf(loaded.node), &reloadedGroup);
    EXPECT_EQ(loaded.get(u"size"), 7);
    EXPECT_EQ(loaded.curve(u"sd"), saved.curve(u"sd"));
    EXPECT_EQ(loaded.block().getNode(0), saved.block().getNode(0));
}

TEST_F(BirthState, ReportsFullDisksAndDamagedScenes) {
    const Operator birth = add(birthClass);
    standin::ChunkWriter full;
    // Room for 3 bytes cuts off chunk 1. With a group, 7 bytes hold chunk 1 but only part of chunk
    // 2.
    full.room = 3;
    EXPECT_EQ(birth.node.op.Save(&full), IOResult::error);
    system.addGroup(u"Sparks");
    full.room = 7;
    EXPECT_EQ(birth.node.op.Save(&full), IOResult::error);

    // A short chunk 1, a short chunk 2, and an id that the saved operators above do not write.
    for (const standin::Chunk& damaged : {standin::Chunk{1, "12"}, {2, "123"}, {3, "1234"}}) {
        standin::ChunkReader file({{1, "1234"}, damaged});
        EXPECT_EQ(birth.node.op.Load(&file), IOResult::error) << damaged.id;
    }
}

TEST_F(BirthState, ACopyOfTheSystemRunsAlikeWithItsOwnGroups) {
    TuvoFrame frame({3, 3, 3});
    frame.addVectorGrid(ChVelX, [](const Vector& cell) { return cell; });
    const Operator birth = addCertainBirth(&addSimulator(frame)).set(u"seed", 9).set(u"size variation", 50);
    add(forceClass, birth.block().getNode(0))
        .set(u"influence", 40)
        .node.connect(u"Particle", birth.node, u"*Born Particle");
    add(sampleClass);
    PGroup& sparks = system.addGroup(u"Sparks");

    const std::unique_ptr<ReferenceTarget> copied(standin::cloneHierarchy(system));
    auto& copy = static_cast<standin::ParticleSystem&>(*copied);
    EXPECT_EQ(groupOf(copy.node(0)), copy.groups().at(1));
    system.step(frameTicks);
    // The copy must keep seed 9, so it still matches the particles that the original bore before
    // this change.
    birth.set(u"seed", 10);
    copy.step(frameTicks);
    // The copy's particles belong to its own Sparks. With the groups made equal, the comparison
    // covers the rest.
    for (standin::Particle& particle : copy.particles.all) particle.group = &sparks;
    EXPECT_EQ(copy.particles.all.size(), 27u);
    EXPECT_EQ(copy.particles.all, particles);
}

TEST_F(BirthState, IsCopiedWholeOrNotAtAllWhenMemoryRunsOut) {
    const Operator birth = add(birthClass).set(u"mass", 3);
    PGroup& sparks = system.addGroup(u"Sparks");
    test::failEachAllocation([&](const test::HeapFault& fault) {
        const std::unique_ptr<ReferenceTarget> copy(standin::cloneHierarchy(birth.node.op));
        EXPECT_TRUE(copy || fault.struck());
        if (!copy) return;
        standin::OperatorNode node(static_cast<DynOP&>(*copy));
        EXPECT_EQ(Operator{node}.get(u"mass"), 3);
        // A failed allocation may cost the copy its group but not its parameters, and a missing
        // copy is accepted only after such a failure.
        EXPECT_TRUE(groupOf(node) == &sparks || fault.struck());
    });
}

} // namespace
