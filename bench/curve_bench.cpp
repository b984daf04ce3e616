#include "bench/comparison.h"
#include "tests/support/stored_editor.h"

namespace {

using namespace ZORUtils;

/// One lookup table of the Birth operator, from a wave of that many knots.
bench::Timed sampleCurve(int knots) {
    return [knots](benchmark::State& state) {
        Bezier curve;
        for (int k = 0; k < knots; ++k) curve.appendFlatKnot({float(k), float(k % 2)});
        for (auto _ : state)
            for (int i = 0; i < 1024; ++i)
                benchmark::DoNotOptimize(curve.valueAt(float(i * (knots - 1)) / 1023.0f));
    };
}

/// The default curve, seen around a point of its rising flank.
bench::Timed paintZoomed(float zoom) {
    return [zoom](benchmark::State& state) {
        test::StoredEditor shown;
        shown.editor.setRange(PlaneAxis::x, {810.0f - 300.0f / zoom, 810.0f + 300.0f / zoom});
        shown.editor.setRange(PlaneAxis::y, {0.5f - 0.6f / zoom, 0.5f + 0.6f / zoom});
        test::MemoryCanvas canvas(test::StoredEditor::size);
        for (auto _ : state) {
            shown.paint(canvas);
            canvas.texts.clear();
        }
    };
}

const bench::Comparison knots("curve_1000_knots_vs_3", 1.5, sampleCurve(1000), sampleCurve(3));
const bench::Comparison zoom("curve_paint_zoomed_vs_fitted", 1.5, paintZoomed(1e4f), paintZoomed(1.0f));

} // namespace
