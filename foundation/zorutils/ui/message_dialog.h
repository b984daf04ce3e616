#pragma once

#include "foundation/zorutils/ui/dialog_template.h"
#include "foundation/zorutils/ui/host_ui.h"
#include "foundation/zorutils/ui/message_box.h"

// The dialog behind `showMessageBox`.

namespace ZORUtils {

/// The ids of the controls that do not close the dialog. Those that do have their `MessageResult`.
enum class MessageControl : int16_t { text = 4282, icon = 4283, dontShowAgain = 4284, link = 4285 };

struct MessageButton {
    MessageResult result;
    /// Null for a custom button.
    const char* caption;
};

/// The button that Enter and the countdown press.
MessageButton defaultButton(MessageButtons buttons);

/// The dialog's template; empty when memory runs out.
ZorArray<std::byte> buildMessageDialog(const char* message, MessageKind kind, const MessageOptions& options);

/// Shows the dialog over the host's main window and waits. Nothing on a system without windows.
std::optional<MessageResult> runMessageDialog(const HostUI& host, const char* message, MessageKind kind,
                                              const MessageOptions& options);

} // namespace ZORUtils
