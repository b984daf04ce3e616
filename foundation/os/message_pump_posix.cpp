#include "foundation/os/message_pump.h"

namespace os {

void dispatchOneMessage() {}

} // namespace os
