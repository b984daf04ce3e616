/*
 * Builds a test scene around the operator library. ParticleScene fetches the class descriptors
 * from the library and gives it a frame loader, then makes simulator nodes and operators on
 * request. Simulators read their caches from the scratch folder, and an operator is tied to one
 * through its node parameter. The members' order of declaration matters, as it decides what is
 * torn down first.
 */
#pragma once

#include "foundation/ruxutils/dynamic_library.h"
#include "standin/host/scene.h"
#include "standin/particles/installation.h"
#include "standin/particles/system.h"
#include "standin/simulator/frame_file_loader.h"
#include "standin/simulator/simulator.h"
#include "standin/simulator/tuvo_writer.h"
#include "tests/support/folders.h"
#include "thinking_particles/exports.h"

#include <deque>

namespace test {

/// thinking_particles_zor, loaded by name. It is unloaded at the end, so each one starts afresh.
class OperatorLibrary {
    // Declared ahead of the function pointers below, whose initialisers load it through find. A
    // missing export therefore throws while the object is being constructed.
    DynamicLibrary library;

    template <typename Function>
    Function* find(const char* name) {
        library.load(programPath(std::string("thinking_particles_zor.") + os::moduleSuffix).c_str());
        if (void* address = library.getProc(name)) return reinterpret_cast<Function*>(address);
        throw std::runtime_error(std::string("cannot find ") + name);
    }

public:
// Takes the pointer's type from the declaration in the exports header and the name to look up from
// the same word, so the two cannot drift apart.
#define EXPORTED(name) decltype(::name)* const name = find<decltype(::name)>(#name)
    EXPORTED(getTPOperatorsClassDesc);
    EXPORTED(isTPVersionSupported);
    EXPORTED(registerTPOperators);
    EXPORTED(releaseCachedFrames);
    EXPORTED(setFrameLoader);
#undef EXPORTED
};

/// An operator in a system. Parameters go by their names, as in a script.
struct Operator {
    standin::OperatorNode& node;

    standin::ParamBlock& block() const { return *static_cast<standin::ParamBlock*>(node.op.GetReference(0)); }

    ParamId idOf(const char16_t* name) const {
        const DescriptorScope layout(&block());
        // The lookup gives a position in the descriptor, which need not equal the parameter's ID,
        // so the ID is read from that entry.
        const int index = layout.get()->NameToIndex(name);
        if (index < 0) throw std::out_of_range("the operator has no such parameter");
        return layout.get()->params[index].id;
    }

    float get(const char16_t* name) const { return block().getFloat(idOf(name)); }

    // Returns the operator so that calls can be chained.
    const Operator& set(const char16_t* name, float value, Ticks time = 0) const {
        block().setFloat(idOf(name), time, value);
        return *this;
    }

    std::vector<Point3> curve(const char16_t* name) const {
        std::vector<Point3> points;
        for (int i = 0; i < block().count(idOf(name)); ++i)
            points.push_back(block().getPoint3(idOf(name), 0, i));
        return points;
    }

    void setCurve(const char16_t* name, const std::vector<Point3>& points) const {
        // The count comes first, so that each index written below exists.
        block().setCount(idOf(name), int(points.size()));
        for (int i = 0; const Point3& point : points) block().setPoint3(idOf(name), 0, point, i++);
    }
};

/// A scene with one particle system, in a host that has the operators as the main plug-in sets them up.
struct ParticleScene {
    // First in, last out: the library stays loaded until the scene, the system and the operators
    // made by its classes are gone.
    OperatorLibrary library;
    standin::ParticleHost particleHost;
    standin::FrameFileLoader loader;
    // A deque, because scene nodes keep the address of each simulator's object, and emplace_back
    // leaves existing elements where they are.
    std::deque<standin::Simulator> simulators;
    standin::Scene scene;
    standin::ParticleSystem& system = scene.make<standin::ParticleSystem>();
    std::vector<standin::Particle>& particles = system.particles.all;
    ClassDesc2* birthClass = nullptr;
    ClassDesc2* forceClass = nullptr;
    ClassDesc2* sampleClass = nullptr;

    ParticleScene() {
        library.getTPOperatorsClassDesc(&birthClass, &forceClass, &sampleClass);
        library.setFrameLoader(&loader);
    }
    // Runs before any member is destroyed, so the loader and the library still exist when the
    // cached frames are released.
    ~ParticleScene() { library.releaseCachedFrames(); }

    /// A simulator whose cache is the file or the pattern `name`, in the scratch folder.
    standin::Node& addSimulator(const std::string& name, const Transform& placement = Transform::identity()) {
        standin::Simulator& simulator = simulators.emplace_back();
        simulator.cachePath = scratchPath(name);
        return scene.addNode(u"Simulator", &simulator.object, placement);
    }

    /// A simulator that shows `frame` at all times.
    standin::Node& addSimulator(const standin::TuvoFrame& frame,
                                const Transform& placement = Transform::identity()) {
        // The letter comes from the number of simulators so far, counting those added by file
        // name: the first gets still_a.tuv, the third still_c.tuv. This keeps the files of one
        // scene apart for up to 26 simulators.
        const std::string name = "still_" + std::string(1, char('a' + simulators.size())) + ".tuv";
        frame.write(scratchPath(name));
        return addSimulator(name, placement);
    }

    Operator add(ClassDesc2* kind, INode* simulator = nullptr) {
        // The cast is unchecked, so the class must be one that creates a DynOP.
        const Operator added{system.add(static_cast<DynOP*>(kind->create()))};
        // Without a simulator the parameter is set to null. An operator that has no such parameter
        // makes idOf throw.
        added.block().setNode(added.idOf(u"node"), 0, simulator);
        return added;
    }
};

} // namespace test
