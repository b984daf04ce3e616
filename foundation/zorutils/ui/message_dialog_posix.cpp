/*
 * Shows nothing and returns no result, which makes showMessageBox fall back to its unattended
 * answer.
 */
#include "foundation/zorutils/ui/message_dialog.h"

namespace ZORUtils {

std::optional<MessageResult> runMessageDialog(const HostUI&, const char*, MessageKind,
                                              const MessageOptions&) {
    return std::nullopt;
}

} // namespace ZORUtils
