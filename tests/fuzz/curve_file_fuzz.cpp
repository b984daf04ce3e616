// Whatever curve file is accepted must paint, take edits and keep its view and values finite.
#include "tests/support/stored_editor.h"
#include "thinking_particles/curves/curve_file.h"

#include <cstdlib>
#include <numeric>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace ZORUtils;
using Bytes = std::span<const uint8_t>;

/// Most inputs are rejected, and finding that out takes neither a file nor an editor.
bool isAccepted(Bytes bytes, DiagramMode mode) {
    std::FILE* stream = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!stream) return false;
    Diagram diagram;
    diagram.setMode(mode);
    const bool isRead = readCurveFile(stream, diagram);
    std::fclose(stream);
    return isRead;
}

/// The path of a file in memory that holds `bytes`.
std::string fileWith(Bytes bytes) {
    static const int file = memfd_create("curve", 0);
    const auto size = ssize_t(bytes.size());
    if (pwrite(file, bytes.data(), bytes.size(), 0) != size || ftruncate(file, size) != 0) std::abort();
    return "/proc/self/fd/" + std::to_string(file);
}

/// Whether both edges of the view are numbers, apart from each other.
bool isSound(const ViewAxis& view) {
    return std::isfinite(view.origin) && std::isfinite(view.origin + view.scale) && view.scale != 0.0f;
}

/// Whether the view can map every value, and the table holds only numbers.
bool isSound(const test::StoredEditor& bench) {
    const Diagram& diagram = bench.editor.diagram();
    return isSound(diagram.viewX) && isSound(diagram.viewY) &&
           int(bench.table.points.size()) == bench.editor.pointCount() &&
           std::ranges::all_of(bench.table.points, &Vec2f::isFinite);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any change to the file changes what is done with it, so each run can be short.
    test::Random random(std::accumulate(data, data + size, 0u));
    const DiagramMode mode = random.below(2) ? DiagramMode::monotone : DiagramMode::spline;
    if (!isAccepted({data, size}, mode)) return 0;

    test::StoredEditor bench({{1, 1}, {2, 1}, {3, 1}}, mode);
    bench.run(EditorCommand::load, fileWith({data, size}));
    if (bench.table.events.empty()) std::abort();

    constexpr int steps = 20;
    const int paintedStep = random.below(2) ? 0 : steps - 1;
    test::MemoryCanvas canvas({16, 12});
    for (int step = 0; step < steps; ++step) {
        if (step == paintedStep) bench.paint(canvas);
        bench.actAtRandom(random);
        if (!isSound(bench)) std::abort();
    }
    return 0;
}
