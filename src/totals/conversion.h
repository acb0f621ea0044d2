#pragma once
// convertinumero for a caller that converts many texts in a row.

#include <optional>
#include <string>

#include "platform/services.h"

namespace callog::detail {

// convertinumero, taking the user's number format from `format`: it is read
// from the services when `format` holds none, and dropped again whenever the
// conversion shows its message, since the user may change the settings while
// the message is open. With an empty `format` this is convertinumero itself.
double convertinumero(std::u16string& text, std::optional<platform::NumberFormat>& format);

}  // namespace callog::detail
