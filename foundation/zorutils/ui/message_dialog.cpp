/*
 * Lays out the message dialog as template bytes without calling the window system.
 * buildMessageDialog feeds a ZorDlgCtor with the title, the answer buttons, the optional link and
 * check box, and last the icon and text. Answer buttons use their MessageResult as control id, so
 * the id of a pressed button is itself the answer. The results of addControl are ignored here
 * because the ZorDlgCtor remembers a lost control and build then returns an empty array.
 */
#include "foundation/zorutils/ui/message_dialog.h"

#include "foundation/os/utf16.h"

namespace ZORUtils {
namespace {

using Kind = ZorDlgCtor::ControlKind;

// Win32 style bits, spelled out because the template is built on every system.
constexpr uint32_t dialogStyle = 0x80C00808;   // WS_POPUP | WS_CAPTION | DS_CENTER | DS_FIXEDSYS
constexpr uint32_t buttonStyle = 0x10010001;   // WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
constexpr uint32_t checkBoxStyle = 0x10010003; // WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX
constexpr uint32_t iconStyle = 0x10000003;     // WS_VISIBLE | SS_ICON
constexpr uint32_t textStyle = 0x10000000;     // WS_VISIBLE | SS_LEFT

constexpr int16_t buttonTop = 82;
constexpr int16_t buttonHeight = 14;

/// As much of a UTF-8 text as a control can hold.
struct ControlText {
    // The array is already zeroed when this body runs, although it is declared below.
    explicit ControlText(const char* text) { os::utf8ToUtf16(text, units, ZorDlgCtor::maxTextLength); }
    char16_t units[ZorDlgCtor::maxTextLength + 1] = {};
};

const char16_t* titleOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::error: return u"Zorvane Error";
    case MessageKind::warning: return u"Zorvane Warning";
    case MessageKind::information: return u"Zorvane Information";
    default: return u"Zorvane";
    }
}

void addButtons(ZorDlgCtor& dialog, const MessageOptions& options) {
    const auto add = [&](MessageResult result, const char16_t* text, int16_t x, int16_t width = 50) {
        dialog.addControl(Kind::button, int16_t(result), text, buttonStyle,
                          {x, buttonTop, width, buttonHeight});
    };
    switch (options.buttons) {
    // Buttons are aligned to the right: x 334 plus width 50 ends at 384, 7 units inside the
    // 391-wide dialog. Each further button sits 51 units to the left.
    case MessageButtons::ok: add(MessageResult::ok, u"OK", 334); break;
    case MessageButtons::yesNo:
        add(MessageResult::yes, u"Yes", 283);
        add(MessageResult::no, u"No", 334);
        break;
    case MessageButtons::abortRetryIgnore:
        add(MessageResult::abort, u"Abort", 232);
        add(MessageResult::retry, u"Retry", 283);
        add(MessageResult::ignore, u"Ignore", 334);
        break;
    case MessageButtons::custom:
        // Runs backwards because places are filled from the right, which leaves the buttons in
        // index order from left to right. A null text takes no place: with only texts 0 and 2
        // given, id 65 goes to x 313 and id 63 to x 242.
        for (int i = int(options.buttonTexts.size()) - 1, placed = 0; i >= 0; --i) {
            if (const char16_t* text = options.buttonTexts[i])
                add(MessageResult(int(MessageResult::firstCustom) + i), text, int16_t(313 - 71 * placed++),
                    70);
        }
        break;
    }
}

} // namespace

MessageButton defaultButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::yesNo: return {MessageResult::yes, "Yes"};
    case MessageButtons::abortRetryIgnore: return {MessageResult::retry, "Retry"};
    case MessageButtons::custom: return {MessageResult::firstCustom, nullptr};
    default: return {MessageResult::ok, "OK"};
    }
}

ZorArray<std::byte> buildMessageDialog(const char* message, MessageKind kind, const MessageOptions& options) {
    ZorDlgCtor dialog;
    // The position stays 0, 0 because DS_CENTER places the dialog.
    dialog.setDialog(titleOf(kind), {0, 0, 391, 102}, dialogStyle);
    addButtons(dialog, options);
    // An empty target counts as no link. The ControlText temporary lives until the end of the
    // statement, which is long enough because addControl copies the text.
    if (const MessageLink link = options.link; link.caption && link.target && *link.target)
        dialog.addControl(Kind::button, int16_t(MessageControl::link), ControlText(link.caption).units,
                          buttonStyle, {55, 58, 323, 18});
    if (options.dontShowAgain != nullptr)
        dialog.addControl(Kind::button, int16_t(MessageControl::dontShowAgain),
                          u"Do not show this message again", checkBoxStyle, {7, 85, 126, 10});
    // Starts without a picture; the icon is sent to this id once the dialog is open.
    dialog.addControl(Kind::label, int16_t(MessageControl::icon), u"", iconStyle, {7, 7, 20, 20});
    dialog.addControl(Kind::label, int16_t(MessageControl::text), ControlText(message).units, textStyle,
                      {48, 7, 336, 47});
    return dialog.build();
}

} // namespace ZORUtils
