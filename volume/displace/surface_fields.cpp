/*
 * Turns a scalar volume into two vector fields: the mean grid position of the nearby surface, and
 * the direction that points out of it. Values are read into a scratch array, compared between
 * neighbours to find crossings, smoothed through a cosine spectrum, and divided by weights that
 * were smoothed in the same way. A stage relies on the arrays that the one before has filled, so
 * the first that does not finish ends the build with its result. The fields stay in the shader,
 * while the scratch data belongs to the builder.
 */
#include "foundation/ruxutils/text.h"
#include "grid/cell_strides.h"
#include "volume/displace/cos_spectrum.h"
#include "volume/displace/displacement_stages.h"
#include "volume/progress_scope.h"

namespace {

/// Finds the cells through which the surface passes, and spreads their positions and normals over the grid as
/// weighted means: the weighted values and the weights are smoothed alike, then divided.
class SurfaceFieldBuilder {
public:
    SurfaceFieldBuilder(VolumeShader& shader, TextureMap level, DisplacementTime time, bool noProgressObject)
        : shader(shader), res(shader.resolution), cellCount(res.cellCount()), level(level), time(time),
          progress(shader, describePass(1).data(), !noProgressObject) {}

    // Runs the reading pass under the text set by the constructor, then the other three,
    // announcing passes 2 to 4 before they start.
    PassResult build() {
        PassResult result = readSurface();
        int pass = 1;
        for (const auto stage : {&SurfaceFieldBuilder::findCrossings, &SurfaceFieldBuilder::smoothFields,
                                 &SurfaceFieldBuilder::divideByWeights}) {
            if (result != PassResult::done) break;
            progress.nextStage(describePass(++pass).data());
            result = (this->*stage)();
        }
        return result;
    }

private:
    /// The passes by number. Each of the four takes a quarter of the progress bar.
    static constexpr int readingPass = 1, crossingPass = 2, dividingPass = 4;
    static constexpr int passCount = 4;

    // Levels are counted from the coarse map, which is level 0. The text is returned by value, so
    // it lives until the end of the caller's full expression.
    std::array<char, 64> describePass(int pass) const {
        const int levelNumber = static_cast<int>(level) - static_cast<int>(TextureMap::coarseDisplacement);
        std::array<char, 64> text;
        RuxUtils::safeSnprintf(text.data(), text.size(), "Calculating displacement (level %d), pass %d",
                               levelNumber, pass);
        return text;
    }

    /// Calls `visit(int64_t index, const Vec3i& cell)` for each cell, unless the user stops the pass.
    template <typename Visit>
    PassResult sweep(int pass, Visit visit) {
        constexpr int64_t cellsPerUpdate = 10'000;
        for (int64_t first = 0; first < cellCount; first += cellsPerUpdate) {
            // The finished passes and the share of this one add up on a scale of `cellCount`. With
            // 40,000 cells, pass 2 at cell 20,000 reports 10,000 + 5,000.
            if (progress.update(cellCount * (pass - 1) / passCount + first / passCount, cellCount))
                return PassResult::stopped;
            forEachCell(res, first, std::min(first + cellsPerUpdate, cellCount), visit);
        }
        return PassResult::done;
    }

    // A value exactly at the level counts as outside, and so does NaN.
    bool isInside(float value) const { return value > shader.params.surfLevel; }

    // Copies the surface values from the map or the channel, so that the crossing search can
    // compare neighbours without knowing the source. Without a source, or when no cell lies
    // inside, there is no surface and the pass is skipped.
    PassResult readSurface() {
        const GridChannelProxy<float>& channel = shader.channels[ChannelSlot::surface];
        const bool fromMap = shader.flags.has(ShaderFlag::surfaceFromMap);
        if (!fromMap && !channel.present) return PassResult::skipped;
        if (!surface.setExactSize(cellCount)) return PassResult::outOfMemory;

        bool anyInside = false;
        const PassResult result = sweep(readingPass, [&](int64_t index, const Vec3i& cell) {
            surface[index] = fromMap ? shader.sampleMapAt(TextureMap::surface, cell.toVector()).mean()
                                     : channel.data->valueAt(index);
            anyInside |= isInside(surface[index]);
        });
        // A stop by the user must win over an empty surface, since `anyInside` says nothing about
        // the cells that were not read.
        return result == PassResult::done && !anyInside ? PassResult::skipped : result;
    }

    PassResult findCrossings() {
        for (VolumeShader::VectorField* field : fields()) {
            // Clearing first makes the resize fill the whole field with zeros instead of keeping
            // values from an earlier level. `findCrossing` leaves cells without a crossing
            // untouched and relies on those zeros.
            field->clear();
            if (!field->setExactSize(cellCount, Vector{})) return PassResult::outOfMemory;
        }
        // No fill value is needed here, as `findCrossing` writes the weight of each cell it
        // visits.
        if (!weights.setExactSize(cellCount)) return PassResult::outOfMemory;
        const PassResult result =
            sweep(crossingPass, [this](int64_t index, const Vec3i& cell) { findCrossing(index, cell); });
        // The values are not read after this pass, so they go before the spectrum allocates its
        // lattice.
        surface.clear();
        return result;
    }

    /// A cell's weight is 1 when the surface passes through it, and falls to 0 a cell away.
    void findCrossing(int64_t index, const Vec3i& cell) {
        const float here = surface[index];
        float crossing = 0.0f;
        Vector outward;
        for (int axis = 0; axis < 3; ++axis) {
            // Beyond the edge of the grid the cell's own value stands in. That side then shows no
            // crossing, and the difference becomes one-sided.
            const float before = cell[axis] > 0 ? surface[index - strideOf(res, axis)] : here;
            const float after = cell[axis] + 1 < res[axis] ? surface[index + strideOf(res, axis)] : here;
            for (const float beside : {before, after}) {
                // The two values lie on different sides of the level, so they differ and the
                // divisor is not 0. With a level of 0.5, 0.8 here and 0.4 beside, the surface is
                // 0.75 of a cell away and the weight is 0.25. The largest weight belongs to the
                // nearest crossing.
                if (isInside(beside) != isInside(here))
                    crossing = std::max(crossing, (beside - shader.params.surfLevel) / (beside - here));
            }
            // Inside values are the higher ones, so the negated gradient points outwards.
            outward[axis] = before - after;
        }
        weights[index] = crossing;
        // The transform would carry one value that is not finite into every cell.
        if (crossing == 0.0f || lengthSqr(outward) == 0.0f || !isFinite(outward)) return;
        // Both values carry the weight as a factor, which the last pass divides out. If smoothing
        // mixes positions 10 and 11 evenly, with weights 0.25 and 0.75, it gives 5.375 and a
        // weight of 0.5, hence 10.75.
        shader.displacementDirections[index] = normalize(outward) * crossing;
        shader.displacementOffsets[index] = cell.toVector() * crossing;
    }

    /// `valueAt(int64_t cell)` gives a reference to the value.
    template <typename ValueAt>
    void smooth(ValueAt valueAt) {
        // Samples must find a direction as far out as the map moves them.
        constexpr float reachInCells = 2.0f;
        // The one spectrum is reused for the next component, so the result must be written back
        // before `smooth` is called again.
        spectrum.forwardTransform3D(valueAt);
        if (time == DisplacementTime::atSample)
            spectrum.applyLorentzian(reachInCells);
        else
            spectrum.applyRadialProfile();
        spectrum.inverseTransform3D([&](int64_t cell, float value) { valueAt(cell) = value; });
    }

    // Smooths the three components of both fields. The lattice allocated here also serves the
    // weights, which are smoothed in `divideByWeights`.
    PassResult smoothFields() {
        constexpr int componentCount = 6;
        if (!spectrum.allocateLattice(res)) return PassResult::outOfMemory;
        int done = 0;
        for (VolumeShader::VectorField* field : fields()) {
            for (int axis = 0; axis < 3; ++axis) {
                smooth([&](int64_t cell) -> float& { return (*field)[cell][axis]; });
                // Two passes are done, and six components share the next quarter. With 2,400
                // cells, the third component reports 1,200 + 300, and the sixth reaches the 1,800
                // where the last pass begins.
                if (progress.update(cellCount / 2 + cellCount * ++done / (passCount * componentCount),
                                    cellCount))
                    return PassResult::stopped;
            }
        }
        return PassResult::done;
    }

    // The weights must go through the same filter as the fields, or the quotients would not be
    // means.
    PassResult divideByWeights() {
        constexpr float leastWeight = 0.000001f;
        smooth([this](int64_t cell) -> float& { return weights[cell]; });
        return sweep(dividingPass, [this](int64_t index, const Vec3i&) {
            const float weight = weights[index];
            Vector& point = shader.displacementOffsets[index];
            Vector& direction = shader.displacementDirections[index];
            // Far from the surface the weight is nearly 0, or even negative where a filter
            // undershoots, and dividing would blow up rounding errors. Such cells get a zero point
            // and a zero direction.
            point = weight > leastWeight ? point / weight : Vector{};
            direction = weight > leastWeight ? normalize(direction / weight) : Vector{};
        });
    }

    // The two fields have three axes each, which is the `componentCount` that the smoothing
    // progress divides by.
    std::array<VolumeShader::VectorField*, 2> fields() const {
        return {&shader.displacementOffsets, &shader.displacementDirections};
    }

    // Members are initialised in this order: `cellCount` reads `res`, and the first text for
    // `progress` reads `level`, so these must stay ahead of their users.
    VolumeShader& shader;
    const Vec3i res;
    const int64_t cellCount;
    const TextureMap level;
    const DisplacementTime time;
    ProgressScope progress;
    /// The values that are compared with `surfLevel`, wherever they come from.
    LargeArray<float> surface;
    LargeArray<float> weights;
    ZORUtils::CosSpectrum spectrum;
};

} // namespace

PassResult calcSurfaceFields(VolumeShader& shader, TextureMap level, DisplacementTime time,
                             bool noProgressObject) {
    return SurfaceFieldBuilder(shader, level, time, noProgressObject).build();
}
