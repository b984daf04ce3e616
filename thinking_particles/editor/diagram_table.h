#pragma once

#include "foundation/ruxutils/value_restore_guard.h"
#include "platform/host/param_block.h"
#include "thinking_particles/editor/diagram_editor.h"

namespace ZORUtils {

/// The Point3 table parameter that stores an editor's curve, at one time. It is the curve's only lasting
/// store: views and smooth flags are not kept. For the user-interface thread.
class DiagramTable {
public:
    DiagramTable(IParamBlock2& block, ParamId param, Ticks time) : block(block), param(param), time(time) {}

    /// Opens and closes the undo step of a drag or a deletion, which gets the name of its last change.
    static void beginGesture();
    static void endGesture();
    /// While the result lives, `showIn` does nothing. The host may update a rollout from inside each write,
    /// when the table is only half way to what the editor holds.
    static RuxUtils::ValueRestoreGuard<bool> beginWriting() { return {isWriting, true}; }

    /// Follows a change of `diagram`. One that is no part of a gesture becomes an undo step of its own.
    void store(const Diagram& diagram, DiagramEvent event, int index);
    /// Loads the points into an editor. The first time, it also gets its view and its smooth flags.
    void showIn(DiagramEditor& editor, bool isFirstTime) const;

private:
    static inline const char16_t* undoLabel = u"";
    static inline bool isWriting = false;

    IParamBlock2& block;
    ParamId param;
    Ticks time;

    /// Writes the values [begin, end), as far as both the diagram and the table have them.
    void writePoints(const Diagram& diagram, int begin, int end);
    void writePoint(const Diagram& diagram, int index);
    void writeAllPoints(const Diagram& diagram, bool resize);
    void insertPoint(const Diagram& diagram, int index);
    void deletePoint(const Diagram& diagram, int index);
};

} // namespace ZORUtils
