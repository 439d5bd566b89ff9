#pragma once

#include "platform/WindowLinkWire.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// A message that decodes without error encodes back to the very frame it came from: the
// decoder neither drops nor invents a field.
inline void checkReencodes(std::uint8_t type, std::string_view body)
{
    const winlink::DecodedMessage decoded = winlink::decodeMessage(type, body);
    if (decoded.error != winlink::LinkError::None || body.size() > winlink::WIRE_MAX_TEXT)
        return;
    const std::string frame = winlink::encodeFrame(decoded.message);
    const std::string_view payload = std::string_view(frame).substr(winlink::WIRE_LENGTH_SIZE);
    if (payload.empty() || static_cast<std::uint8_t>(payload[0]) != type || payload.substr(1) != body)
        std::abort();
}
