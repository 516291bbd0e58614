#pragma once
// The accounts logic answers the program's one message type.

#include "core/Message.h"

namespace orvane {

using AccountMessage = Message;

} // namespace orvane
