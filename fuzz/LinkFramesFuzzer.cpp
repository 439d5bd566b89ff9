// A byte stream on the window link, split into frames. The stream arrives in pieces of
// varying size, as reads from a socket deliver it; every complete frame is decoded.
#include "LinkWireCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view stream(reinterpret_cast<const char*>(data), size);
    winlink::FrameDecoder decoder;
    std::size_t piece = 1;
    while (!stream.empty()) {
        std::string_view chunk = stream.substr(0, piece);
        stream.remove_prefix(chunk.size());
        piece = piece * 3 % 61 + 1;
        while (!chunk.empty()) {
            const winlink::FrameDecoder::Status status = decoder.feed(chunk);
            if (status == winlink::FrameDecoder::Status::Frame) {
                if (decoder.body().size() + 1 > winlink::WIRE_MAX_FRAME)
                    std::abort();
                checkReencodes(decoder.type(), decoder.body());
            } else if (status != winlink::FrameDecoder::Status::NeedMore) {
                if (!decoder.broken())
                    std::abort();
                return 0;
            }
        }
    }
    return 0;
}
