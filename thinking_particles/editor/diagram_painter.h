#pragma once

#include "foundation/zorutils/ui/raster.h"
#include "thinking_particles/editor/diagram_editor.h"

namespace ZORUtils {

/// The flags that a canvas needs for `paintDiagram`.
inline constexpr RuxUtils::Flags<CanvasFlag> diagramCanvasFlags = {CanvasFlag::flipped,
                                                                   CanvasFlag::normalized};

/// What the picture depends on besides the editor.
struct PaintSettings {
    bool enabled = true;
    PixelColor splineMarkColor = 0;
    /// The rubber band's moving corner.
    PixelPoint cursor = {};
};

/// Draws the whole control: background, grid, rubber band, curve and marks.
void paintDiagram(Raster& canvas, const DiagramEditor& editor, const PaintSettings& settings);

} // namespace ZORUtils
