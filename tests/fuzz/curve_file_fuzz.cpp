// Whatever curve file is accepted must paint, take edits and keep its values finite.
#include "tests/support/folders.h"
#include "tests/support/stored_editor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZORUtils;
    static const std::string path = test::scratchPath("fuzzed.dgm");
    test::writeFile(path, {reinterpret_cast<const char*>(data), size});

    for (const DiagramMode mode : {DiagramMode::monotone, DiagramMode::spline}) {
        test::StoredEditor bench({{1, 1}, {2, 1}, {3, 1}}, mode);
        bench.run(EditorCommand::load, path);
        if (bench.table.events.empty()) continue;

        test::MemoryCanvas canvas({40, 30});
        bench.paint(canvas);
        test::Random random{uint32_t(size)};
        for (int step = 0; step < 30; ++step) bench.actAtRandom(random);
        bench.paint(canvas);
        if (int(bench.table.points.size()) != bench.editor.pointCount() ||
            !std::ranges::all_of(bench.table.points, &Vec2f::isFinite))
            std::abort();
    }
    return 0;
}
