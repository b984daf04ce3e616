/*
 * Collects a dialog's title, rectangle, styles and controls, then serialises them in one pass into
 * the bytes that Windows reads as an extended dialog template. setDialog resets the state,
 * addControl appends a record, and build writes header, title, font and controls through a
 * TemplateWriter. Running out of memory is remembered in a flag, lostControls or failed, and shows
 * up in build as an empty array.
 */
#include "foundation/zorutils/ui/dialog_template.h"

#include "foundation/zorutils/mem_stream.h"

namespace ZORUtils {
namespace {

constexpr uint16_t templateVersion = 1;
/// Marks the extended format in the header, and an atom in place of a class name in a control.
constexpr uint16_t marker = 0xFFFF;
// ORed into the style in build, because a reader expects the font fields and face name after the
// title only when this bit is set.
constexpr uint32_t styleSetsFont = 0x40;
constexpr uint32_t noHelpId = 0;
constexpr uint32_t noExtendedStyle = 0;
constexpr uint16_t noMenu = 0;
constexpr uint16_t standardDialogClass = 0;
constexpr uint16_t noCreationData = 0;

constexpr struct {
    uint16_t points = 8;
    uint16_t weight = 400;
    uint8_t italic = 0;
    uint8_t characterSet = 1;
} font;
constexpr const char16_t* fontFace = u"MS Shell Dlg";

class TemplateWriter {
public:
    TemplateWriter() { failed = bool(stream.Open()); }

    // Each field goes out at its in-memory size, so the argument types are the layout: an int in
    // place of a uint16_t would shift everything after it.
    template <class... Fields>
    void write(const Fields&... fields) {
        (writeBytes(&fields, sizeof(fields)), ...);
    }

    void writeText(std::u16string_view text) {
        writeBytes(text.data(), text.size() * sizeof(char16_t));
        write(u'\0');
    }

    void alignToFourBytes() {
        constexpr uint32_t zeros = 0;
        // The negated size modulo 4 is the gap to the next boundary: at 10 bytes it is 2, at 12 it
        // is 0 and nothing is written.
        writeBytes(&zeros, -stream.GetSize() & 3);
    }

    ZorArray<std::byte> finish() {
        alignToFourBytes();
        ZorArray<std::byte> bytes;
        // The writes left the position at the end, so the stream is rewound before it is read.
        if (failed || stream.Seek(0) || !bytes.setExactSize(stream.GetSize()) ||
            stream.ReadBuffer(bytes.data(), bytes.count()))
            return {};
        return bytes;
    }

private:
    ZorMemStream stream;
    bool failed = false;

    void writeBytes(const void* data, size_t size) {
        if (size > 0 && stream.WriteBuffer(data, int(size))) failed = true;
    }
};

void copyCut(std::u16string_view text, char16_t (&out)[ZorDlgCtor::maxTextLength + 1]) {
    // copy returns at most 511, so the terminator lands inside the array even when the text is
    // cut.
    out[text.copy(out, ZorDlgCtor::maxTextLength)] = 0;
}

} // namespace

void ZorDlgCtor::setDialog(std::u16string_view caption, DialogRect place, uint32_t windowStyle,
                           uint32_t extendedStyle) {
    copyCut(caption, title);
    rect = place;
    style = windowStyle;
    exStyle = extendedStyle;
    controls.clear();
    lostControls = false;
}

int ZorDlgCtor::addControl(ControlKind kind, int16_t id, std::u16string_view text, uint32_t controlStyle,
                           DialogRect place) {
    if (!controls.append({.style = controlStyle, .rect = place, .kind = kind, .id = id})) {
        lostControls = true;
        return notAdded;
    }
    copyCut(text, controls.last().text);
    return controls.count() - 1;
}

ZorArray<std::byte> ZorDlgCtor::build() const {
    if (lostControls) return {};
    TemplateWriter out;
    out.write(templateVersion, marker, noHelpId, exStyle, style | styleSetsFont, uint16_t(controls.count()),
              rect, noMenu, standardDialogClass);
    out.writeText(title);
    out.write(font);
    out.writeText(fontFace);
    for (const CtrlDesc& control : controls) {
        // Each control record has to start on a four-byte boundary, and the texts before it vary
        // in length.
        out.alignToFourBytes();
        // The cast through uint16_t stops sign extension: id -1 is written as 0x0000FFFF.
        out.write(noHelpId, noExtendedStyle, control.style, control.rect, uint32_t(uint16_t(control.id)),
                  marker, control.kind);
        out.writeText(control.text);
        out.write(noCreationData);
    }
    return out.finish();
}

} // namespace ZORUtils
