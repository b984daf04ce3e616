/*
 * Logs a message first, on whatever thread it comes from, and then decides whether a dialog may
 * appear. Two gates stand before runMessageDialog: the calling thread and the interactive host.
 */
#include "foundation/zorutils/ui/message_box.h"

#include "foundation/zorutils/log.h"
#include "foundation/zorutils/ui/message_dialog.h"
#include "foundation/zorutils/ui/ui_threads.h"

namespace {

void logByKind(const char* message, MessageKind kind) {
    switch (kind) {
    case MessageKind::error: return logMessage("[ERROR] %s\n", message);
    case MessageKind::warning: return logMessage("[WARNING] %s\n", message);
    case MessageKind::information: return logMessage("[INFO] %s\n", message);
    case MessageKind::question: return;
    }
}

} // namespace

MessageResult showMessageBox(const char* message, MessageKind kind, const MessageOptions& options) {
    logByKind(message, kind);
    if (!isUIThread()) return MessageResult::notShown;
    // Also the answer when runMessageDialog returns nothing, so a system without windows behaves
    // like a quiet host.
    const MessageResult unattended =
        options.buttons == MessageButtons::abortRetryIgnore ? MessageResult::ignore : MessageResult::notShown;
    const ZORUtils::HostUI* host = ZORUtils::interactiveHost();
    return host ? runMessageDialog(*host, message, kind, options).value_or(unattended) : unattended;
}
