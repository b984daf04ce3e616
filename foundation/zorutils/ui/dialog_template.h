#pragma once

#include "foundation/zorutils/array.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ZORUtils {

/// A place and size in dialog units.
struct DialogRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
};

/// Describes a dialog in memory and turns it into a Win32 extended dialog template.
class ZorDlgCtor {
public:
    /// Longer titles and texts are cut.
    static constexpr int maxTextLength = 511;
    static constexpr int notAdded = -1;

    /// The values are the atoms of the system's window classes.
    enum class ControlKind : uint16_t {
        button = 0x80,
        edit = 0x81,
        label = 0x82,
        listBox = 0x83,
        comboBox = 0x85
    };

    /// Starts a dialog without controls.
    void setDialog(std::u16string_view caption, DialogRect place, uint32_t windowStyle,
                   uint32_t extendedStyle = 0);

    /// Returns the control's index, or `notAdded` when memory runs out.
    int addControl(ControlKind kind, int16_t id, std::u16string_view text, uint32_t controlStyle,
                   DialogRect place);

    /// The template, padded to a multiple of four bytes. Empty when memory ran out, now or for a control.
    ZorArray<std::byte> build() const;

private:
    struct CtrlDesc {
        uint32_t style = 0;
        DialogRect rect;
        ControlKind kind = ControlKind::label;
        char16_t text[maxTextLength + 1] = {};
        int16_t id = 0;
    };

    uint32_t style = 0;
    uint32_t exStyle = 0;
    DialogRect rect;
    char16_t title[maxTextLength + 1] = {};
    ZorArray<CtrlDesc> controls;
    bool lostControls = false;
};

} // namespace ZORUtils
