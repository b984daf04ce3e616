/*
 * Checks loading and saving of diagram files by building their bytes by hand and sending them
 * through the editor's own commands. A file is a head with points, view and mode, followed by
 * optional spline records and a closing 0. load() and saved() go through scratch files, and the
 * tests compare the saved bytes, the table's points and the events the table received. Saving also
 * serves as a snapshot: equal bytes before and after a failed load show that nothing changed.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/stored_editor.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace ZORUtils;
using test::StoredEditor;
using Points = std::vector<Vec2f>;

template <class... Fields>
std::string pack(Fields... fields) {
    // The type of each argument sets its width: a literal 1 takes four bytes, a uint16_t two. No
    // padding is added, and the fixed offsets used in the tests depend on that.
    std::string bytes;
    (bytes.append(reinterpret_cast<const char*>(&fields), sizeof(fields)), ...);
    return bytes;
}

/// Up to the records. The view shows x from 10 to 110 and y from -1 to 1.
std::string head(const Points& points, uint16_t mode) {
    // The head takes 8 bytes, 12 for each point and 34 for the rest, so six points end at 80 and
    // the head at 114. Points are stored as shares of the view: x = 0.25 stands for 10 + 0.25 *
    // 100 = 35.
    std::string bytes = pack(56320, int(points.size()));
    for (const Vec2f point : points) bytes += pack(point.x, point.y, 1);
    return bytes + pack(100.0f, 2.0f, 10.0f, -1.0f, mode, 1.0f, 2.0f, 3.0f, 4.0f);
}

/// A straight spline of two knots.
std::string block(float from, float to) {
    // Each knot holds two zeros, the slope and its value, so block(0.25f, 0.75f) has slope 0.5 at
    // both knots. A block is 40 bytes long, and two of them make the 80 given in splineFile.
    return pack(2, 2, 0.0f, 0.0f, to - from, from, 0.0f, 0.0f, to - from, to);
}

// These constants are initialised in the order they are written, and the files at the end are
// built from the ones before, so the order must stay.
const Points twoKnots = {{0, 0}, {0.25f, 0}, {0.5f, 0}, {0.5f, 1}, {0.75f, 1}, {1, 1}};
const Points twoKnotValues = {{10, -1}, {35, -1}, {60, -1}, {60, 1}, {85, 1}, {110, 1}};
const Points splineValues = {{35, 0}, {85, 1}};
const std::string splines = block(0.25f, 0.75f) + block(0.5f, 1.0f);
const std::string bezierFile = head(twoKnots, 0x0004) + pack(0);
const std::string splineFile = head({}, 0x0304) + pack(1, 80) + splines + pack(0);

std::string patched(std::string bytes, size_t offset, auto field) {
    // The field's type decides how many bytes are replaced, so pass 0.0f for a float and not 0.0,
    // which would overwrite eight.
    return bytes.replace(offset, sizeof(field), pack(field));
}

void load(StoredEditor& bench, const std::string& bytes) {
    const std::string path = test::scratchPath("in.dgm");
    test::writeFile(path, bytes);
    bench.run(EditorCommand::load, path);
}

std::string saved(StoredEditor& bench) {
    const std::string path = test::scratchPath("out.dgm");
    bench.run(EditorCommand::save, path);
    return test::readFile(path);
}

TEST(CurveFile, LoadsAndSavesTheSameBytes) {
    StoredEditor bench;
    // Nine points make 8 + 9 * 12 + 34 + 4 = 154 bytes.
    EXPECT_EQ(saved(bench).size(), 154u);
    bench.click(7);
    bench.table.events.clear();
    // The Bezier file has to come before the spline file: an editor already in a spline mode would
    // turn it into splines and save other bytes. The click beforehand lets the load show that it
    // drops the current point.
    load(bench, bezierFile);
    using enum DiagramEvent;
    EXPECT_EQ(bench.table.events,
              (decltype(bench.table.events){{currentChanged, -1}, {pointsReplaced, 1}, {viewChanged, 0}}));
    EXPECT_EQ(bench.table.points, twoKnotValues);
    EXPECT_EQ(saved(bench), bezierFile);

    load(bench, splineFile);
    EXPECT_EQ(bench.table.points, splineValues);
    EXPECT_EQ(saved(bench), splineFile);
    EXPECT_EQ(splineFile.size(), 134u);
}

TEST(CurveFile, CrossesBetweenModesOnlyTowardsSplines) {
    StoredEditor bench;
    // The splines win over the mode in the head, and the NaN point does no harm beside them. The
    // load also accepts a leading 5, a -7 where splineFile has its length of 80, and the lack of a
    // closing 0.
    load(bench, head({{NAN, 0}}, 0x0004) + pack(5, 1, -7) + splines);
    EXPECT_EQ(bench.editor.diagram().mode().bits(), 0x0304);
    EXPECT_EQ(bench.table.points, splineValues);

    // In a spline mode the two knots are kept and the handles dropped, so six points become two.
    load(bench, bezierFile);
    EXPECT_EQ(bench.editor.diagram().mode().bits(), 0x0204);
    EXPECT_EQ(bench.table.points, (Points{{35, -1}, {85, 1}}));
    EXPECT_FLOAT_EQ(bench.editor.diagram().splineY.evaluate(0.5f), 0.5f);
}

TEST(CurveFile, KeepsWhatAnEarlyEndLeavesOut) {
    // From byte 80 on, all points are there and the file may stop anywhere. Scales, origins and
    // the four floats count only as whole groups: at 84 bytes the x scale is complete, yet the old
    // 450 stays.
    for (size_t length = 80; length < bezierFile.size(); ++length) {
        StoredEditor bench;
        load(bench, bezierFile.substr(0, length));
        const Diagram& diagram = bench.editor.diagram();
        EXPECT_EQ(bench.table.points.size(), 6u) << length;
        EXPECT_EQ(diagram.viewX.scale, length >= 88 ? 100 : 450);
        EXPECT_EQ(diagram.viewX.origin, length >= 96 ? 10 : 675);
        EXPECT_EQ(diagram.mode().bits(), 0x0004);
        EXPECT_EQ(diagram.reserved[1], length >= 114 ? 2 : 1);
    }
}

TEST(CurveFile, RejectsDamageAndChangesNothing) {
    std::vector<std::string> damaged = {
        patched(bezierFile, 0, 56321), patched(bezierFile, 4, -1), patched(bezierFile, 4, INT32_MAX),
        patched(bezierFile, 8, NAN), patched(bezierFile, 80, 0.0f), patched(bezierFile, 92, INFINITY),
        // Both numbers are finite, but the view's left edge lies beyond the floats.
        patched(patched(bezierFile, 80, -3e38f), 88, -1e38f), head(twoKnots, 0x0200) + pack(0),
        head({{0, 0}, {1, 1}}, 0) + pack(0), patched(splineFile, 50, -2), patched(splineFile, 50, INT32_MAX),
        patched(splineFile, 58, NAN), patched(splineFile, 90, 1)};
    for (size_t length = 0; length < 80; ++length) damaged.push_back(bezierFile.substr(0, length));
    // From byte 26 on, the mode asks for splines, so the file is rejected until both are complete
    // at 130. The closing 0 after them may be missing.
    for (size_t length = 26; length < 130; ++length) damaged.push_back(splineFile.substr(0, length));

    StoredEditor bench;
    const std::string before = saved(bench);
    for (const std::string& bytes : damaged) {
        const test::LogCapture log;
        load(bench, bytes);
        ASSERT_EQ(log.text(), "[ERROR] Diagram control: Invalid file\n") << &bytes - damaged.data();
        ASSERT_EQ(saved(bench), before);
    }
    EXPECT_TRUE(bench.table.events.empty());
    EXPECT_TRUE(std::ranges::equal(bench.editor.diagram().values, test::temperatureCurve));
}

TEST(CurveFile, LoadsWhollyOrNotAtAllWhenMemoryRunsOut) {
    for (const std::string& bytes : {bezierFile, splineFile}) {
        test::failEachAllocation([&](const test::HeapFault&) {
            StoredEditor bench({}, DiagramMode::monotone);
            const std::string before = saved(bench);
            load(bench, bytes);
            // The events tell which outcome to expect: if the table heard nothing, the old state
            // must be whole, otherwise the new file must be there in full.
            EXPECT_EQ(saved(bench), bench.table.events.empty() ? before : bytes);
        });
    }
}

TEST(CurveFile, ReportsFilesThatCannotBeOpenedOrWritten) {
    const test::LogCapture log;
    StoredEditor bench;
    const std::string cannotWrite = "[ERROR] Diagram control: Can't write to file\n";
    const std::string expected = "[ERROR] Diagram control: Invalid file\n" + cannotWrite;
    bench.run(EditorCommand::load);
    bench.run(EditorCommand::load, test::scratchPath("missing/a.dgm"));
    bench.run(EditorCommand::save, test::scratchPath("missing/a.dgm"));
    EXPECT_EQ(log.text(), expected);

    // On Linux this device opens normally but refuses the data, so the error appears only while
    // writing. Elsewhere the check is skipped.
    if (!std::filesystem::is_character_file("/dev/full")) return;
    bench.run(EditorCommand::save, "/dev/full");
    EXPECT_EQ(log.text(), expected + cannotWrite);
}

} // namespace
