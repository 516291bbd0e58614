/*
 * Puts the server's refusal reason on a second line under a screen's failure message; a successful
 * write or an empty reason leaves it unchanged.
 */
#include "journal/WriteMessage.h"

#include <utility>

namespace orvane {

Message withServerReason(Message shown, std::string_view serverError) {
    if (!serverError.empty()) (shown.text += '\n') += serverError;
    return shown;
}

std::optional<Message> writeFailedMessage(std::optional<Message> shown, const WriteOutcome& outcome) {
    if (!shown || outcome.ok()) return shown;
    return withServerReason(std::move(*shown), outcome.serverError);
}

} // namespace orvane
