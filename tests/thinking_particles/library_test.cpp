#include "standin/host/chunks.h"
#include "standin/host/remap.h"
#include "tests/support/heap_faults.h"
#include "tests/thinking_particles/operator_fixture.h"

namespace {

using namespace GridChannels;
using standin::TuvoFrame;
using test::constant;
using test::frameTicks;
using test::Operator;

using Library = test::OperatorTest;

TEST_F(Library, NeedsVersion6Point7OfTheParticleHost) {
    for (const auto& [major, minor, isSupported] :
         {std::tuple(5, 9, false), {6, 6, false}, {6, 7, true}, {7, 0, true}}) {
        particleHost.majorVersion = major;
        particleHost.minorVersion = minor;
        EXPECT_EQ(library.isTPVersionSupported(), isSupported) << major << '.' << minor;
    }
}

TEST_F(Library, RegistersEachOperatorOnceWhenItCan) {
    particleHost.hasSubClassManager = false;
    library.registerTPOperators();
    particleHost.hasSubClassManager = true;
    EXPECT_TRUE(particleHost.operatorClasses.empty());
    library.registerTPOperators();
    library.registerTPOperators();
    EXPECT_EQ(particleHost.operatorClasses, (std::vector{birthClass, forceClass, sampleClass}));
}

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
        ASSERT_EQ(fuel.size(), particles.size());
        for (size_t id = particles.size() - 6; id < particles.size(); ++id) {
            const standin::Particle& particle = particles[id];
            const Vector birthplace = particle.position - particle.velocity * frameTicks;
            const bool isInGrid = Box{Vector(0), {3, 2, 1}}.contains(birthplace);
            EXPECT_NEAR(birthplace.x, 1, 0.5f);
            EXPECT_NEAR(particle.velocity.x * frameTicks, isInGrid ? n : 0, 1e-4f);
            EXPECT_NEAR(fuel[id], n + (birthplace.x + 4) / 100, 1e-4f);
        }
        EXPECT_EQ(loader.held.size(), 2u);
    }
    EXPECT_GT(std::ranges::count_if(particles, [](const auto& p) { return p.velocity.x > 0; }), 3);
    EXPECT_EQ(loader.requests, (std::vector{1, 1, 2, 2, 3, 3}));
    library.releaseCachedFrames();
    EXPECT_TRUE(loader.held.empty());
}

TEST_F(Library, AsksForAFrameOncePerTimeEvenIfItFails) {
    addCertainBirth(&addSimulator("missing#.tuv"));
    system.step(479);
    system.step(0);
    EXPECT_EQ(loader.requests, std::vector{2});
    library.releaseCachedFrames();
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
    INode* const cases[] = {nullptr, &addSimulator("missing.tuv"), &flatNode, &addSimulator(frame), &good};

    const Operator birth = addCertainBirth(nullptr);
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
    own.objects = {nullptr, nullptr, &system.addGroup(u"Sparks")};
    ASSERT_EQ(saved.node.op.Save(&own), IOResult::ok);
    ASSERT_EQ(saved.block().Save(&parameters), IOResult::ok);
    EXPECT_EQ(own.chunks.back(), (standin::Chunk{2, {"\x02\0\0\0", 4}}));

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
    full.room = 3;
    EXPECT_EQ(birth.node.op.Save(&full), IOResult::error);
    system.addGroup(u"Sparks");
    full.room = 7;
    EXPECT_EQ(birth.node.op.Save(&full), IOResult::error);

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
    birth.set(u"seed", 10);
    copy.step(frameTicks);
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
        EXPECT_TRUE(groupOf(node) == &sparks || fault.struck());
    });
}

} // namespace
