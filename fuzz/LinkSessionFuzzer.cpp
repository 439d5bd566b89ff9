// The window's side of one link connection against a stand-in window: bytes from a client
// arrive in pieces, queued requests are handled whenever the window is free, and every
// reply the session writes must be a well-formed frame.
#include "platform/MapWindowName.h"
#include "platform/WindowLinkSession.h"
#include "platform/WindowLinkWire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A window of five descendants holding texts; it turns busy every third time it is asked,
// as the map window does during a search.
class FakeWindow final : public winlink::WindowLinkTarget
{
public:
    bool busy() const override { return ++m_busyAsks % 3 == 0; }
    std::vector<winlink::WindowId> children() override { return { 11, 12, 13, 14, 15 }; }
    bool setText(winlink::WindowId window, std::string_view cp932) override
    {
        if (!known(window))
            return false;
        m_texts[window] = std::string(cp932);
        return true;
    }
    bool click(winlink::WindowId window) override { return known(window); }
    std::optional<std::string> text(winlink::WindowId window) override
    {
        if (!known(window))
            return std::nullopt;
        return m_texts[window];
    }
    void minimize() override { }

private:
    static bool known(winlink::WindowId window) { return window >= 11 && window <= 15; }

    mutable unsigned m_busyAsks = 0;
    std::map<winlink::WindowId, std::string> m_texts;
};

// Every byte the session wrote splits into whole frames that decode without error.
void checkReplies(std::string_view out)
{
    winlink::FrameDecoder decoder;
    while (!out.empty()) {
        if (decoder.feed(out) != winlink::FrameDecoder::Status::Frame)
            std::abort();
        if (winlink::decodeMessage(decoder.type(), decoder.body()).error != winlink::LinkError::None)
            std::abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    winlink::LinkSession session { std::string(winlink::MAP_WINDOW_CLASS), std::string(winlink::MAP_WINDOW_TITLE) };
    FakeWindow window;
    std::string out;
    std::size_t piece = 5;
    while (!input.empty() && !session.closing()) {
        const std::string_view chunk = input.substr(0, piece);
        input.remove_prefix(chunk.size());
        piece = piece * 7 % 97 + 1;
        session.receive(chunk, out);
        session.dispatch(window, out);
    }
    // The client stops writing; the window drains what is queued once it is free.
    for (int i = 0; i < 200 && session.hasPending() && !session.closing(); ++i)
        session.dispatch(window, out);
    checkReplies(out);
    return 0;
}
