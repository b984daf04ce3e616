/*
 * Turns a set of named grids into text and back. Both directions go through the header values in
 * the same order and share one helper for the transform, so a change to one needs the same change
 * in the other.
 */
#include "standin/gridimport/testing/plain_grid_file.h"

#include <iomanip>
#include <sstream>

// The file is text: a signature, the header values, and a line for each grid with its name and its cells.

namespace standin {
namespace {

constexpr std::string_view signature = "plain-grids";

// The type is deduced so that a const transform can be written and a mutable one filled.
template <typename TransformType, typename Visit>
void forEachElement(TransformType& transform, Visit visit) {
    for (auto* row : {&transform.axis[0], &transform.axis[1], &transform.axis[2], &transform.offset}) {
        visit(row->x);
        visit(row->y);
        visit(row->z);
    }
}

} // namespace

std::string PlainGridFile::encode() const {
    std::ostringstream out;
    // Enough digits for every finite value to read back exactly. The time is written even when
    // absent, as 0, which keeps the number of fields fixed.
    out << std::setprecision(std::numeric_limits<double>::max_digits10) << signature << ' ' << resolution.x
        << ' ' << resolution.y << ' ' << resolution.z << ' ' << frameTime.has_value() << ' '
        << frameTime.value_or(0.0) << ' ' << downsampled << ' ' << grids.size();
    forEachElement(transform, [&](float element) { out << ' ' << element; });
    for (const auto& [name, cells] : grids) {
        out << '\n' << std::quoted(name);
        for (const float value : cells) out << ' ' << value;
    }
    return out.str();
}

std::optional<PlainGridFile> PlainGridFile::decode(std::string_view bytes) {
    std::istringstream in{std::string(bytes)};
    PlainGridFile file;
    std::string word;
    bool isTimed = false;
    double time = 0.0;
    int gridCount = 0;
    in >> word >> file.resolution.x >> file.resolution.y >> file.resolution.z >> isTimed >> time >>
        file.downsampled >> gridCount;
    // A resolution without a cell 0 has no cells at all.
    if (word != signature || !file.resolution.holds(Vec3i(0))) return std::nullopt;
    if (isTimed) file.frameTime = time;
    forEachElement(file.transform, [&](float& element) { in >> element; });

    for (int i = 0; i < gridCount && in >> std::quoted(word); ++i) {
        std::vector<float>& cells = file.grids[word];
        // The count is tested before reading, so the loop stops ahead of the next grid's name: a 2
        // by 2 by 2 grid takes 8 values.
        for (float value; std::ssize(cells) < file.resolution.cellCount() && in >> value;)
            cells.push_back(value);
    }
    // A read that failed anywhere leaves the stream failed, so a file cut short gives nothing.
    // Reaching the end right after the last value is no failure.
    return in ? std::optional(file) : std::nullopt;
}

} // namespace standin
