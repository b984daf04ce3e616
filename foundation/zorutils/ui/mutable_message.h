#pragma once

#include "foundation/zorutils/ui/message_box.h"

#include <cstdint>

/// Where the user's mutes are kept: the simulator's "dontshow" table, read and written at time 0.
/// Message k is muted when bit k % 32 of entry k / 32 is set.
class MuteTable {
public:
    virtual int count() const = 0;
    virtual int32_t entry(int index) const = 0;
    virtual void append(int32_t value) = 0;
    virtual void setEntry(int index, int32_t value) = 0;

protected:
    ~MuteTable() = default;
};

/// Without a table every message counts as muted. Message numbers start at 0.
bool isMessageMuted(const MuteTable* mutes, int messageNumber);

/// Shows a message with an "OK" button that the user can mute for good; a muted one is only logged.
/// Off the user-interface threads, and without a table, the message is dropped unlogged.
MessageResult showMutableMessage(const char* message, MuteTable* mutes, int messageNumber, MessageKind kind,
                                 MessageLink link = {});
