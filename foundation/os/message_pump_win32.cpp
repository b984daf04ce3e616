/*
 * Takes one message off the calling thread's queue without waiting and hands it to its window.
 */
#include "foundation/os/message_pump.h"

#include <windows.h>

namespace os {

void dispatchOneMessage() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

} // namespace os
