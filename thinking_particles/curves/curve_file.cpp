/*
 * Writes a diagram to a binary file and reads it back. Reading follows the file's order through
 * `readHeader`, `readView` and `readGeometry`, and fills a separate `Diagram` that replaces the
 * caller's at the very end. Fields that a short file lacks fall back to the present diagram's, so
 * a failed `read` is often ignored on purpose. What counts as damage is a wrong signature, cut or
 * unequal splines, an unusable view, or points that are not finite.
 */
#include "thinking_particles/curves/curve_file.h"

#include "foundation/os/file.h"
#include "foundation/zorutils/vocabulary.h"

#include <algorithm>
#include <bit>

namespace ZORUtils {
namespace {

static_assert(std::endian::native == std::endian::little && sizeof(Bezier::Point) == 12 &&
                  sizeof(ZorSpline::Knot) == 16,
              "Points and knots are read and written as they lie in memory.");

constexpr int32_t magic = 0xDC00;

enum class Tag : int32_t { end = 0, splines = 1 };

// A failure is remembered and later writes are still tried, so the calls can follow one another
// unchecked and `failed` is looked at once, at the end.
class Writer {
public:
    explicit Writer(std::FILE* output) : file(output) {}

    template <class T>
    void write(const T& field) {
        // The argument's type decides how many bytes go out. A change in what `count()` or
        // `mode()` returns would change the file format.
        writeAll(std::span(&field, 1));
    }

    template <class T>
    void writeAll(std::span<const T> items) {
        if (!items.empty() && std::fwrite(items.data(), sizeof(T), items.size(), file) != items.size())
            failed = true;
    }

    void writeSpline(const ZorSpline& spline) {
        write(spline.count());
        write(spline.flags);
        writeAll(spline.knots.span());
    }

    bool failed = false;

private:
    std::FILE* file;
};

int32_t storedSize(const ZorSpline& spline) {
    // With flags of 4 bytes, three knots take 4 + 4 + 3 * 16 = 56 bytes.
    return int32_t(sizeof(int32_t) + sizeof(spline.flags) + spline.knots.span().size_bytes());
}

class Reader {
public:
    explicit Reader(std::FILE* input) : file(input) {
        const int64_t size = os::seekFile(file, 0, SEEK_END) ? os::tellFile(file) : 0;
        // Reading starts at the beginning, wherever the stream stood. If the length cannot be
        // found, `remaining` is 0 and `readAll` refuses any array that is not empty.
        remaining = os::seekFile(file, 0, SEEK_SET) ? size : 0;
    }

    /// A field that the file cuts short stays as it was, and so does every later one.
    template <class T>
    bool read(T& field) {
        // `fread` may fill part of its target before the file ends, so the bytes go here first and
        // `field` changes as a whole or not at all.
        T stored;
        if (!readBytes(&stored, sizeof(T))) return false;
        field = stored;
        return true;
    }

    /// Believes `count` only as far as the file is long.
    template <class T>
    bool readAll(ZorArray<T>& items, int32_t count) {
        // The product is taken in 64 bits, where no 32-bit count can overflow it, and is compared
        // with the file's length before memory is requested.
        const int64_t bytes = count * int64_t(sizeof(T));
        if (count < 0 || bytes > remaining || !items.setExactSize(count)) return false;
        return count == 0 || readBytes(items.data(), bytes);
    }

    bool readSpline(ZorSpline& spline) {
        int32_t count = 0;
        return read(count) && read(spline.flags) && readAll(spline.knots, count);
    }

private:
    std::FILE* file;
    int64_t remaining = 0;

    bool readBytes(void* destination, int64_t bytes) {
        const bool isWhole = std::fread(destination, size_t(bytes), 1, file) == 1;
        // After a short read nothing counts as left, so a later array cannot be accepted either.
        remaining = isWhole ? remaining - bytes : 0;
        return isWhole;
    }
};

bool isFinite(const ZorSpline& spline) {
    return std::ranges::all_of(spline.knots, [](const ZorSpline::Knot& knot) {
        return std::isfinite(knot.a) && std::isfinite(knot.b) && std::isfinite(knot.c) &&
               std::isfinite(knot.v);
    });
}

bool isSound(const Bezier& curve) {
    return curve.hasWholeTriplets() && std::ranges::all_of(curve.points, [](const Bezier::Point& point) {
               return point.position.isFinite();
           });
}

bool readHeader(Reader& reader, Bezier& curve) {
    // These two fields and the points are required, unlike those that follow them. Whether the
    // points form finite triplets is checked in `readGeometry`, and there only for a file without
    // splines.
    int32_t signature = 0;
    int32_t count = 0;
    return reader.read(signature) && signature == magic && reader.read(count) &&
           reader.readAll(curve.points, count);
}

bool readView(Reader& reader, const Diagram& present, Diagram& loaded) {
    Vec2f scale = present.viewScale();
    Vec2f origin = present.viewOrigin();
    // The results are ignored: where the file ends early, the present view stays. The axes become
    // logarithmic later, in `setMode`, since the mode comes after the view.
    reader.read(scale);
    reader.read(origin);
    loaded.viewX = {origin.x, scale.x};
    loaded.viewY = {origin.y, scale.y};
    return loaded.viewX.isUsable() && loaded.viewY.isUsable();
}

enum class Records { withoutSplines, withSplines, damaged };

Records readRecords(Reader& reader, Diagram& loaded) {
    Records found = Records::withoutSplines;
    // The end of the file closes the list just as the end tag does. A further pair of splines
    // would replace the one before it.
    for (Tag tag; reader.read(tag) && tag != Tag::end;) {
        if (tag != Tag::splines) continue;
        // Read to get past it; the splines carry their own counts.
        int32_t unusedSize = 0;
        if (!reader.read(unusedSize) || !reader.readSpline(loaded.splineX) ||
            !reader.readSpline(loaded.splineY))
            return Records::damaged;
        found = Records::withSplines;
    }
    // The x and y of a point come from two splines, so the counts must agree. Without a splines
    // record both are empty and pass.
    const bool areSound = loaded.splineX.count() == loaded.splineY.count() && isFinite(loaded.splineX) &&
                          isFinite(loaded.splineY);
    return areSound ? found : Records::damaged;
}

bool makeSplinesFromKnots(Diagram& diagram) {
    // Resizes the splines only if the mode is already spline, so `setMode` has to come first.
    if (!diagram.setPointCount(diagram.curve.knotCount())) return false;
    for (int k = 0; k < diagram.pointCount(); ++k) {
        const Vec2f knot = diagram.curve[Bezier::pointsPerKnot * k + 1];
        diagram.splineX.knots[k].v = knot.x;
        diagram.splineY.knots[k].v = knot.y;
    }
    diagram.splineX.build();
    diagram.splineY.build();
    return true;
}

/// Reads the mode and all that follows it, and gives `loaded` as many values as it has points.
bool readGeometry(Reader& reader, const Diagram& present, Diagram& loaded) {
    Flags<DiagramMode> mode = present.mode();
    // With the present bit cleared, a spline bit after the read can only come from the file. If no
    // splines follow it, the file is refused below.
    mode.clear(DiagramMode::spline);
    reader.read(mode);
    reader.read(loaded.reserved);

    const Records records = readRecords(reader, loaded);
    if (records == Records::withSplines) {
        loaded.setMode(mode | DiagramMode::spline | DiagramMode::limitedY);
        return loaded.setPointCount(loaded.splineX.count());
    }
    if (records == Records::damaged || mode.has(DiagramMode::spline) || !isSound(loaded.curve)) return false;
    mode.set(DiagramMode::spline, present.isSpline());
    loaded.setMode(mode);
    return loaded.isSpline() ? makeSplinesFromKnots(loaded) : loaded.setPointCount(loaded.curve.count());
}

} // namespace

bool writeCurveFile(std::FILE* file, const Diagram& diagram) {
    Writer writer(file);
    writer.write(magic);
    writer.write(diagram.curve.count());
    writer.writeAll(diagram.curve.points.span());
    writer.write(diagram.viewScale());
    writer.write(diagram.viewOrigin());
    writer.write(diagram.mode());
    writer.write(diagram.reserved);
    // The Bezier points above are written in spline mode too, and the splines follow as a record
    // of their own.
    if (diagram.isSpline()) {
        writer.write(Tag::splines);
        writer.write(storedSize(diagram.splineX) + storedSize(diagram.splineY));
        writer.writeSpline(diagram.splineX);
        writer.writeSpline(diagram.splineY);
    }
    writer.write(Tag::end);
    return !writer.failed;
}

bool readCurveFile(std::FILE* file, Diagram& diagram) {
    Diagram loaded;
    // Defaults for what the file may leave out. The spline flags also matter when a Bezier file's
    // knots are made into splines.
    loaded.reserved = diagram.reserved;
    loaded.splineX.flags = diagram.splineX.flags;
    loaded.splineY.flags = diagram.splineY.flags;

    Reader reader(file);
    // A read error looks like an early end to `Reader`, which would be accepted, so the stream
    // itself is asked as well.
    if (!readHeader(reader, loaded.curve) || !readView(reader, diagram, loaded) ||
        !readGeometry(reader, diagram, loaded) || std::ferror(file))
        return false;
    // Needs the final view and mode, because both decide which value a position stands for.
    loaded.syncFromCurve();
    diagram = std::move(loaded);
    return true;
}

} // namespace ZORUtils
