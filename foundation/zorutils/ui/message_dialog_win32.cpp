/*
 * Runs the message dialog modally from a template in memory. runMessageDialog keeps a
 * MessageRecord on its stack and passes its address with WM_INITDIALOG into the window's user
 * data, where messageDlgProc finds it for later messages. Commands and timer ticks end the dialog
 * through close, whose result becomes the return value of DialogBoxIndirectParamW.
 */
#include "foundation/zorutils/ui/message_dialog.h"

#include "foundation/os/wide_text_win32.h"
#include "foundation/ruxutils/text.h"

#include <windows.h>

#include <shellapi.h>

namespace ZORUtils {
namespace {

constexpr UINT_PTR countdownTimer = 1;
constexpr UINT oneSecond = 1000;

/// The state of one open message.
struct MessageRecord {
    MessageKind kind;
    MessageButton defaultButton;
    // Zero or less means that no countdown runs.
    int secondsLeft;
    bool dontShowAgain = false;
    char linkTarget[2048] = {};
};

HICON iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::error: return LoadIcon(nullptr, IDI_HAND);
    case MessageKind::question: return LoadIcon(nullptr, IDI_QUESTION);
    case MessageKind::warning: return LoadIcon(nullptr, IDI_EXCLAMATION);
    default: return LoadIcon(nullptr, IDI_ASTERISK);
    }
}

bool isButton(MessageResult id) {
    using enum MessageResult;
    // Id 2 is left out: it equals IDCANCEL, which Escape sends, and runCommand turns it into
    // dismissed.
    return id == ok || (id >= abort && id <= no) || (id >= firstCustom && id <= lastCustom);
}

void open(HWND dialog, const MessageRecord& record) {
    SendDlgItemMessageW(dialog, int(MessageControl::icon), STM_SETICON, WPARAM(iconOf(record.kind)), 0);
    // Left to itself the dialog would focus its first button, and Enter would press "Abort".
    const HWND button = GetDlgItem(dialog, int(record.defaultButton.result));
    // The default button can be absent, as when the first custom text is null; the dialog itself
    // then takes the focus.
    SetFocus(button ? button : dialog);
    SendMessageW(dialog, DM_SETDEFID, WPARAM(record.defaultButton.result), 0);
    if (record.secondsLeft > 0) SetTimer(dialog, countdownTimer, oneSecond, nullptr);
}

void close(HWND dialog, MessageRecord& record, MessageResult result) {
    // KillTimer does not remove a WM_TIMER that is already queued; the -1 makes countDown ignore
    // it.
    record.secondsLeft = -1;
    KillTimer(dialog, countdownTimer);
    EndDialog(dialog, INT_PTR(result));
}

void runCommand(HWND dialog, MessageRecord& record, int id) {
    if (isButton(MessageResult(id))) {
        // Read while the controls still exist. Escape and an expired countdown do not come through
        // here, so they leave the flag false.
        record.dontShowAgain = IsDlgButtonChecked(dialog, int(MessageControl::dontShowAgain)) == BST_CHECKED;
        close(dialog, record, MessageResult(id));
    } else if (id == int(MessageControl::link)) {
        // Opening the link leaves the dialog up, waiting for an answer.
        ShellExecuteW(nullptr, L"open", os::WideText(record.linkTarget), nullptr, nullptr, SW_SHOWDEFAULT);
    } else if (id != int(MessageControl::dontShowAgain)) {
        close(dialog, record, MessageResult::dismissed);
    }
}

void countDown(HWND dialog, MessageRecord& record) {
    if (record.secondsLeft <= 0) return;
    // The first tick comes after a second, so a countdown of 3 on "Yes" shows "Yes (2)", "Yes
    // (1)", "Yes (0)" and then closes with yes.
    --record.secondsLeft;
    const MessageButton button = record.defaultButton;
    if (button.caption) {
        char label[32];
        RuxUtils::safeSnprintf(label, sizeof(label), "%s (%d)", button.caption, record.secondsLeft);
        SetDlgItemTextW(dialog, int(button.result), os::WideText(label));
    }
    if (record.secondsLeft == 0) close(dialog, record, button.result);
}

INT_PTR CALLBACK messageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    auto* record = reinterpret_cast<MessageRecord*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no record is stored
    // yet.
    if (!record) return FALSE;
    switch (message) {
    case WM_INITDIALOG: open(dialog, *record); return FALSE; // The focus is set already.
    case WM_COMMAND: runCommand(dialog, *record, LOWORD(wParam)); return TRUE;
    case WM_TIMER: countDown(dialog, *record); return TRUE;
    default: return FALSE;
    }
}

} // namespace

std::optional<MessageResult> runMessageDialog(const HostUI& host, const char* message, MessageKind kind,
                                              const MessageOptions& options) {
    MessageRecord record = {kind, defaultButton(options.buttons), options.countdown};
    if (options.link.target) copyStringN(record.linkTarget, options.link.target, sizeof(record.linkTarget));

    MessageResult result = MessageResult::failed;
    if (const ZorArray<std::byte> layout = buildMessageDialog(message, kind, options); !layout.empty()) {
        // A failure is reported as -1, which is the value of failed, so the number converts
        // directly.
        result = MessageResult(DialogBoxIndirectParamW(
            HINSTANCE(host.dialogInstance()), reinterpret_cast<const DLGTEMPLATE*>(layout.data()),
            HWND(host.mainWindow()), messageDlgProc, reinterpret_cast<LPARAM>(&record)));
    }
    if (options.dontShowAgain) *options.dontShowAgain = record.dontShowAgain;
    return result;
}

} // namespace ZORUtils
