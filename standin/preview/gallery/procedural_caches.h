#pragma once

#include "standin/simulator/tuvo_writer.h"

#include <atomic>
#include <thread>

// The gallery's caches. Each stands on the origin, with z upwards, and is about one unit across.

namespace standin {

/// A column of billowing smoke, `cellsHigh` cells tall.
TuvoFrame makePlume(int cellsHigh);
/// A rolling ring of smoke on a stalk, with its velocity.
TuvoFrame makeMushroom();
/// Tongues of flame, in kelvins, under their smoke.
TuvoFrame makeFlames();
/// The crown that a drop raises from a pool. The temperature channel is above 0.5 in the liquid.
TuvoFrame makeSplash();

/// A frame without channels whose grid covers `bounds`.
inline TuvoFrame frameAround(const Box& bounds, float cellsPerUnit) {
    const Vector size = bounds.size() * cellsPerUnit;
    TuvoFrame frame({saturateToInt(size.x), saturateToInt(size.y), saturateToInt(size.z)});
    frame.transform = Transform::translation(-bounds.pmin).then(Transform::scaling(Vector(cellsPerUnit)));
    return frame;
}

/// Fills the frame's `channels` on all processors. `valuesAt` takes a point in the simulator's space, and
/// gives an array with a value for each channel.
void fillChannels(TuvoFrame& frame, std::initializer_list<int> channels, const auto& valuesAt) {
    const Vec3i size = frame.resolution;
    std::vector<float*> grids;
    for (const int channel : channels) {
        frame.grids[channel].cells.resize(static_cast<size_t>(size.cellCount()));
        grids.push_back(frame.grids[channel].cells.data());
    }
    const Transform toObject = frame.transform.inverse();
    std::atomic<int> nextLayer = 0;
    const auto fillLayers = [&] {
        for (int z = nextLayer++; z < size.z; z = nextLayer++) {
            for (int64_t cell = size.indexOf({0, 0, z}); cell < size.indexOf({0, 0, z + 1}); ++cell) {
                const auto values = valuesAt(toObject.transformPoint(size.cellAt(cell).toVector()));
                for (size_t i = 0; i < values.size(); ++i) grids[i][cell] = values[i];
            }
        }
    };
    std::vector<std::jthread> workers(std::max(std::thread::hardware_concurrency(), 1u));
    for (std::jthread& worker : workers) worker = std::jthread(fillLayers);
}

} // namespace standin
