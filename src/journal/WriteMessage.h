#pragma once
// What a screen says after a write that did not go through. Its own text always comes first, as it
// always did ("修改失败", "删除失败" …); when the server refused the statement its reason follows on a
// second line, its bytes as the server sent them, so that a name too long for its column says so
// instead of leaving the operator to guess.

#include "core/Message.h"
#include "journal/JournaledWrite.h"

#include <optional>
#include <string_view>

namespace orvane {

// The screen's own message with the server's reason under it; the message as it is when there is no
// reason to give (no connection, or a statement the server took).
Message withServerReason(Message shown, std::string_view serverError);

// The screen's message for a write's outcome: with the server's reason when it refused the write.
// A screen that says nothing on failure stays silent.
std::optional<Message> writeFailedMessage(std::optional<Message> shown, const WriteOutcome& outcome);

} // namespace orvane
