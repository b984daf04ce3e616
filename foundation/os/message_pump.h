#pragma once

namespace os {

/// Delivers at most one waiting window message of the calling thread, so that its windows stay
/// alive during a wait. Does nothing on a system without windows.
void dispatchOneMessage();

} // namespace os
