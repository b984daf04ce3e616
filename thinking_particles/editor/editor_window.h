#pragma once

#include "foundation/zorutils/ui/pixel_point.h"

#include <cstdint>
#include <span>

namespace ZORUtils {

/// What an editor tells its parent dialog. The comments say what the index that goes with it means.
enum class DiagramEvent : uint32_t {
    gestureBegins = 1,   ///< A drag (the dragged point) or a deletion (0).
    gestureEnds = 2,     ///< The current point, or 0 after a deletion. Every beginning gets its end.
    pointChanged = 3,    ///< The point, which moved or was sorted to this index.
    pointAdded = 4,      ///< The point; in Bezier mode a knot, whose neighbours' handles may have shortened.
    pointDeleted = 5,    ///< Where the point was; in Bezier mode a knot, which took its handles along.
    viewChanged = 6,     ///< `ViewChange` bits.
    pointsReplaced = 7,  ///< 0 when cleared, 1 when loaded from a file.
    pointEdited = 8,     ///< The point that was typed in, or the knot that became smooth.
    transformBegins = 9, ///< 0. The values are about to follow the view.
    transformEnds = 10,  ///< 0.
    currentChanged = 11, ///< The new current point, or -1.
};

enum class ViewChange : int32_t { x = 1, y = 2, values = 4 };

/// The ids of the context menu's items.
enum class EditorCommand : int32_t {
    deleteSelected = 0xF000,
    fitInView,
    clear,
    editMark,
    addMark,
    save,
    load,
    markSize,
    smooth = 0xF100,
};

enum class FileUse { load, save };

/// What the editing logic needs of the window that shows it. Places are client pixels, y from the bottom.
class EditorWindow {
public:
    /// At least 1 by 1.
    virtual PixelSize viewSize() const = 0;
    virtual bool isControlKeyHeld() const = 0;
    /// The parent has handled the event when this returns.
    virtual void notify(DiagramEvent event, int index) = 0;
    virtual void requestPaint() = 0;
    virtual void captureMouse() = 0;
    /// Does nothing unless this window has the capture.
    virtual void releaseMouse() = 0;

    // These two wait for the user, and take and give UTF-8. They answer false when the user cancels, and
    // also when the window and its editor were destroyed meanwhile: the caller must then return at once.
    virtual bool askText(const char* title, std::span<char> text) = 0;
    virtual bool askCurvePath(FileUse use, std::span<char> path) = 0;

protected:
    ~EditorWindow() = default;
};

} // namespace ZORUtils
