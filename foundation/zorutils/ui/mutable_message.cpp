/*
 * Keeps one mute bit per message number in a table of 32-bit entries and shows a message only
 * while its bit is clear.
 */
#include "foundation/zorutils/ui/mutable_message.h"

#include "foundation/zorutils/log.h"
#include "foundation/zorutils/ui/ui_threads.h"

namespace {

constexpr int messagesPerEntry = 32;

int entryOf(int messageNumber) {
    return messageNumber / messagesPerEntry;
}

int32_t bitOf(int messageNumber) {
    // Shifted as unsigned because message 31 uses the sign bit. Message 37 gives entry 1, bit 5.
    return int32_t(1u << messageNumber % messagesPerEntry);
}

} // namespace

bool isMessageMuted(const MuteTable* mutes, int messageNumber) {
    if (!mutes) return true;
    const int index = entryOf(messageNumber);
    // A number beyond the table is not muted, and asking does not grow the table.
    return index < mutes->count() && (mutes->entry(index) & bitOf(messageNumber)) != 0;
}

MessageResult showMutableMessage(const char* message, MuteTable* mutes, int messageNumber, MessageKind kind,
                                 MessageLink link) {
    if (!isUIThread() || !mutes) return MessageResult::notShown;

    const int index = entryOf(messageNumber);
    // Zeros fill every gap up to the entry: message 70 on an empty table appends three.
    for (int count = mutes->count(); count <= index; ++count) mutes->append(0);
    const int32_t entry = mutes->entry(index);
    if (entry & bitOf(messageNumber)) {
        logMessage("Message (Muted): %s\n", message);
        return MessageResult::notShown;
    }

    bool mute = false;
    // showMessageBox does not log questions, so one is sent as information.
    if (kind == MessageKind::question) kind = MessageKind::information;
    const MessageResult result = showMessageBox(message, kind, {.link = link, .dontShowAgain = &mute});
    if (mute) mutes->setEntry(index, entry | bitOf(messageNumber));
    return result;
}
