/*
 * Integrates the colour of a ray through volumes that may overlap, either by compositing its steps
 * or by shading only those where the transmittance passes a sampled level. Both ways hand a
 * visitor to one merger, which marches the segments and offers the nearest step first; the visitor
 * lowers a running transmittance and answers false to end the ray. The illuminator is shared by
 * all of this: marching changes its current shader, and the visitors its throughput. Its channel
 * values are summed step by step and replaced at the end, so the sums must be delivered after the
 * march.
 */
#include "foundation/zorutils/log.h"
#include "volume/march/integrators.h"

#include <bit>

namespace {

/// Marches all segments of a ray together, and hands out their steps in order of distance.
class StepMerger {
public:
    StepMerger(const SegmentBuilder& segments, Illuminator& illuminator, float time)
        : illuminator(illuminator), time(time), maxEnd(segments.maxEnd()), waiting(segments.firstSegment()),
          capacity(segments.segmentCount()), active(pool.allocate(capacity)) {
        if (active) return;
        // Without room for every segment, one block of the pool has to do. `run` then passes over
        // a segment that finds no free slot when its turn comes.
        capacity = pool.blockSize;
        active = pool.allocate(capacity);
    }

    /// Calls `visit(segment)` for each step, until it answers false.
    template <typename Visit>
    void run(Visit visit) {
        // Steps are visited only as far as the start of the next waiting segment, because that one
        // may hold a nearer step. With an active step at 5 and a segment waiting at 3, the segment
        // is begun first. This relies on the waiting list being in order of distance.
        while (visitUpTo(waiting ? waiting->t() : maxEnd, visit) && waiting) {
            RaySegment& segment = *std::exchange(waiting, waiting->next);
            if (count == capacity) continue;
            active[count++] = &segment;
            march(segment, true);
        }
    }

private:
    template <typename Visit>
    bool visitUpTo(float limit, Visit& visit) {
        for (int round = 0; count > 0; ++round) {
            // The rounds are counted afresh for each stretch between segment starts, and a stretch
            // cut short here still lets `run` begin the next segment.
            if (round == maxIntegrationSteps) {
                logMessage("#::Shade - color cycle! pt:%f %f \n", illuminator.pixelX, illuminator.pixelY);
                break;
            }
            illuminator.advanceSampleIndex();
            RaySegment*& nearest =
                *std::min_element(active, active + count,
                                  [](const RaySegment* a, const RaySegment* b) { return a->t() < b->t(); });
            if (nearest->t() > limit) break;
            if (!visit(*nearest)) return false;

            // A segment can be finished and still hold its last step, so this is asked only after
            // the visit. The last entry fills the gap, as the array needs no order.
            if (nearest->isFinished()) {
                nearest = active[--count];
            } else {
                march(*nearest, false);
            }
        }
        return true;
    }

    void march(RaySegment& segment, bool first) {
        // The segments share one illuminator, so it must be switched to this volume before each
        // march.
        illuminator.setVolumeShader(segment.shader);
        if (!segment.shader->marchRay(segment, illuminator, time, first, nullptr)) segment.clearStep();
    }

    Illuminator& illuminator;
    const float time;
    const float maxEnd;
    /// The segments that have not begun.
    RaySegment* waiting;
    RayPool<RaySegment*> pool;
    size_t capacity;
    /// The segments that have begun, each holding its next step.
    RaySegment** active;
    size_t count = 0;
};

/// The output channels of a ray, summed over its steps.
class ChannelSums {
public:
    explicit ChannelSums(Illuminator& illuminator)
        : illuminator(illuminator),
          requests(illuminator.channelRequests & (bitOf(OutputChannel::count) - 1)) {
        // The particle scalar needs the depth sum, even when depth itself was not requested.
        if (illuminator.wants(OutputChannel::particleScalar)) requests |= bitOf(OutputChannel::depth);
    }

    void add(const RaySegment& segment, const Color& weight) {
        if (requests & bitOf(OutputChannel::depth)) {
            illuminator.channelValue[OutputChannel::depth].r =
                segment.shader->params.volZDepth != 0 ? segment.stepOpacity.g * segment.t() : 0.0f;
        }
        for (uint32_t rest = requests; rest != 0; rest &= rest - 1) {
            const int channel = std::countr_zero(rest);
            sums[channel] += illuminator.channelValue[channel] * weight;
        }
    }

    /// Replaces the illuminator's channels by the sums times `scale`.
    void deliver(const Color& opacity, float scale) {
        if (requests == 0) return;
        // Turns the weighted sum into a mean distance. Steps of opacity 0.5 at 2 and 4 add 0.5 * 2
        // + 0.5 * 0.5 * 4 = 2, which over the total opacity of 0.75 gives about 2.67.
        if (illuminator.wants(OutputChannel::particleScalar) && opacity.g != 0.0f)
            sums[OutputChannel::depth].g /= opacity.g;
        for (size_t channel = 0; channel < sums.size(); ++channel)
            illuminator.channelValue[channel] = sums[channel] * scale;
    }

private:
    Illuminator& illuminator;
    uint32_t requests;
    OutputChannelValues sums{};
};

float giWeight(const RaySegment& segment, const Illuminator& illuminator) {
    return illuminator.rayState.has(RayState::globalIllumination)
               ? segment.shader->params.giGenerateMultiplier
               : 1.0f;
}

void correctForAbsorption(RaySegment& segment, Illuminator& illuminator) {
    if (segment.shader->flags.has(ShaderFlag::scaleTransmittance))
        illuminator.scaleTransmittance(segment.stepColour, segment);
}

// The limit is that of the volume whose step was just taken, and the clearest channel decides.
bool isSpent(const Color& transmittance, const RaySegment& segment) {
    return transmittance.maxComponent() < segment.shader->params.stopTransp;
}

/// Gives a step that was found without its colour the colour of an opaque stop.
void shadeAsStop(RaySegment& segment, Illuminator& illuminator, float time) {
    illuminator.advanceSampleIndex();
    segment.stepOpacity = Color(1.0f);
    // A volume that is to give this GI ray no light still blocks it.
    if (!segment.isShading()) return;
    segment.shader->shadeSegment(segment, illuminator, time, true);
    segment.stepColour *= giWeight(segment, illuminator);
    correctForAbsorption(segment, illuminator);
}

} // namespace

ShadedRay Shade(const SegmentBuilder& segments, Illuminator& illuminator, float time) {
    ShadedRay result;
    ChannelSums channels(illuminator);
    Color transmittance = illuminator.throughput = Color(1.0f);

    StepMerger(segments, illuminator, time).run([&](RaySegment& segment) {
        // Colour is tested too, since additive fire can glow without any opacity.
        if (!(segment.stepOpacity.maxComponent() > 0.0f || segment.stepColour.maxComponent() > 0.0f))
            return true;
        // The weight is taken before this step's own opacity dims the ray, as the step's colour
        // already includes that opacity.
        const Color weight = transmittance * giWeight(segment, illuminator);
        correctForAbsorption(segment, illuminator);
        result.color += segment.stepColour * weight;
        illuminator.addLightingResult(weight);
        channels.add(segment, transmittance);

        illuminator.throughput = transmittance *= transparencyOf(segment.stepOpacity);
        if (!isSpent(transmittance, segment)) return true;
        // What little light is left is dropped, so that the ray counts as fully opaque.
        transmittance = {};
        return false;
    });

    result.opacity = opacityOf(transmittance);
    channels.deliver(result.opacity, 1.0f);
    return result;
}

ShadedRay ShadeSampled(const SegmentBuilder& segments, Illuminator& illuminator, float time, int samples) {
    ShadedRay result;
    ChannelSums channels(illuminator);
    Color transmittance = illuminator.throughput = Color(1.0f);
    const float weight = 1.0f / static_cast<float>(samples);
    // One random number shifts all levels together. With 4 samples and 0.5 drawn they are 0.875,
    // 0.625, 0.375 and 0.125; a step that lowers the transmittance from 1 to 0.5 passes two of
    // them and counts twice.
    const float highestLevel = illuminator.getRandom() + static_cast<float>(samples - 1);
    int taken = 0;
    const auto passesNextLevel = [&] {
        return taken < samples &&
               transmittance.maxComponent() <= (highestLevel - static_cast<float>(taken)) * weight;
    };

    StepMerger(segments, illuminator, time).run([&](RaySegment& segment) {
        if (!(segment.stepOpacity.maxComponent() > 0.0f)) return true;
        illuminator.throughput = transmittance *= transparencyOf(segment.stepOpacity);
        // The step is shaded once, however many levels it passes; the loop below only adds it
        // again.
        if (passesNextLevel()) shadeAsStop(segment, illuminator, time);
        for (; passesNextLevel(); ++taken) {
            result.color += segment.stepColour;
            illuminator.addLightingResult(Color(1.0f));
            channels.add(segment, Color(1.0f));
        }
        return taken < samples && !isSpent(transmittance, segment);
    });

    // The opacity is the share of levels passed, equal in all channels: 2 of 4 gives 0.5.
    result.opacity = Color(static_cast<float>(taken) * weight);
    result.color *= weight;
    // Each result was added at full weight, so the division by the sample count is made up for
    // here.
    if (taken > 0) illuminator.scaleResults(weight);
    channels.deliver(result.opacity, weight);
    return result;
}
