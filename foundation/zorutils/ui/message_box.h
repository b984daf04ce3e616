#pragma once

#include <array>
#include <cstdint>

/// Decides a message's title, icon and log prefix. A question is not logged.
enum class MessageKind : int32_t { error = 0x10, question = 0x20, warning = 0x30, information = 0x40 };

enum class MessageButtons : int32_t { ok = 0, abortRetryIgnore = 2, yesNo = 4, custom = 7 };

/// How a message ended. From `ok` on, the values are the control ids of the buttons.
enum class MessageResult : int32_t {
    failed = -1,   ///< The dialog could not be made.
    dismissed = 0, ///< Closed with Escape.
    ok = 1,
    notShown = 2,
    abort = 3,
    retry = 4,
    ignore = 5,
    yes = 6,
    no = 7,
    firstCustom = 63,
    lastCustom = 67,
};

/// A button that opens `target` through the shell. It shows when both texts (UTF-8) are given.
struct MessageLink {
    const char* caption = nullptr;
    const char* target = nullptr;
};

struct MessageOptions {
    MessageButtons buttons = MessageButtons::ok;
    MessageLink link = {};
    /// When given, the dialog offers "Do not show this message again" and stores the answer here.
    bool* dontShowAgain = nullptr;
    /// Seconds until the default button answers by itself; 0 or less waits for ever.
    int countdown = 0;
    /// The `custom` buttons, from `firstCustom` on. A null text leaves its button out.
    std::array<const char16_t*, 5> buttonTexts = {};
};

/// Logs the UTF-8 message and shows its first 511 characters in a modal dialog. May be called from
/// any thread. Off the user-interface threads the answer is `notShown`; so it is under a quiet host,
/// except that "Abort, Retry, Ignore" is then answered with `ignore`.
MessageResult showMessageBox(const char* message, MessageKind kind, const MessageOptions& options = {});
