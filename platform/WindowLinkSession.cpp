/*
 * Implements the window side of one link connection as a state machine without I/O: bytes go into
 * receive, and reply bytes come out in a string the caller owns. receive decodes frames; before
 * the handshake it answers at once through greet, afterwards it queues each request, or a refusal
 * that closes the connection, in m_pending. dispatch later drains that queue on the target while
 * it is not busy, producing one reply frame per request through handle. refuseNow is the one place
 * where a connection is marked closing.
 */
#include "platform/WindowLinkSession.h"

#include "platform/TextScan.h"

#include <algorithm>
#include <utility>

namespace winlink {
namespace {

    Message errorMessage(LinkError error)
    {
        Message m;
        m.type = MessageType::Error;
        m.error = error;
        return m;
    }

    Message doneMessage()
    {
        Message m;
        m.type = MessageType::Done;
        return m;
    }

}

// Walks characters from the start, a lead byte counting two bytes unless it is the last byte, and
// stops before one that would pass maxLength. With maxLength 2, A followed by a two-byte character
// gives 1; a text no longer than maxLength is returned whole at once.
std::size_t cp932PrefixLength(std::string_view cp932, std::size_t maxLength)
{
    if (cp932.size() <= maxLength)
        return cp932.size();
    std::size_t i = 0;
    while (i < maxLength) {
        const std::size_t width
            = (textscan::isCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) ? 2 : 1;
        if (i + width > maxLength)
            break;
        i += width;
    }
    return i;
}

LinkSession::LinkSession(std::string className, std::string title)
    : m_className(std::move(className))
    , m_title(std::move(title))
{
}

// Writes the error frame, then stops reading and drops every queued request unanswered; the owner
// must close after sending out.
void LinkSession::refuseNow(LinkError error, std::string& out)
{
    encodeFrame(out, errorMessage(error));
    m_closing = true;
    m_stopped = true;
    m_pending.clear();
}

void LinkSession::greet(const DecodedMessage& hello, std::string& out)
{
    const Message& m = hello.message;
    // The first frame must be a well-formed Hello with the right magic; the checks run in this
    // order, so a bad magic reports NotGreeted even when the version also differs.
    if (hello.error != LinkError::None || m.type != MessageType::Hello || m.magic != WIRE_MAGIC) {
        refuseNow(LinkError::NotGreeted, out);
        return;
    }
    if (m.version != WIRE_VERSION) {
        refuseNow(LinkError::BadVersion, out);
        return;
    }
    // Both the class and the title must match this window exactly.
    if (m.className != m_className || m.title != m_title) {
        refuseNow(LinkError::NoSuchWindow, out);
        return;
    }
    Message reply;
    reply.type = MessageType::HelloReply;
    reply.version = WIRE_VERSION;
    encodeFrame(out, reply);
    m_greeted = true;
}

void LinkSession::receive(std::string_view bytes, std::string& out)
{
    // Each round takes bytes through the decoder; m_stopped ends the loop after a refusal or a
    // queued closing error, leaving any further bytes unread.
    while (!m_stopped) {
        const FrameDecoder::Status status = m_decoder.feed(bytes);
        if (status == FrameDecoder::Status::NeedMore)
            return;
        if (status == FrameDecoder::Status::TooLarge || status == FrameDecoder::Status::Empty) {
            const LinkError error
                = status == FrameDecoder::Status::TooLarge ? LinkError::FrameTooLarge : LinkError::EmptyFrame;
            if (!m_greeted) {
                refuseNow(error, out);
            } else {
                // Replies to the requests before it still go out first.
                m_pending.push_back({ {}, error });
                m_stopped = true;
            }
            return;
        }
        const DecodedMessage decoded = decodeMessage(m_decoder.type(), m_decoder.body());
        // The handshake frame is answered at once; continue, so later frames in the same bytes are
        // handled as requests.
        if (!m_greeted) {
            greet(decoded, out);
            continue;
        }
        // With 64 requests already waiting, the next frame is not queued; a closing Overloaded
        // entry takes its place behind them.
        if (m_pending.size() >= MAX_PENDING) {
            m_pending.push_back({ {}, LinkError::Overloaded });
            m_stopped = true;
            return;
        }
        // A request that failed to decode is still queued, so handle answers it with its error, in
        // order.
        m_pending.push_back({ decoded, LinkError::None });
    }
}

void LinkSession::dispatch(WindowLinkTarget& target, std::string& out)
{
    // Stops as soon as the target turns busy; what is left waits for the next dispatch call.
    while (!m_pending.empty() && !m_closing && !target.busy()) {
        // Taken off the queue first: handling a request may run the window's event loop,
        // which may feed more bytes into this session.
        Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        // A queued refusal is reached only after the replies to every request before it.
        if (p.closeWith != LinkError::None) {
            refuseNow(p.closeWith, out);
            return;
        }
        encodeFrame(out, handle(p.request, target));
    }
}

Message LinkSession::handle(const DecodedMessage& request, WindowLinkTarget& target)
{
    if (request.error != LinkError::None)
        return errorMessage(request.error);
    const Message& m = request.message;
    switch (m.type) {
    case MessageType::EnumChildren: {
        Message reply;
        reply.type = MessageType::Children;
        reply.windows = target.children();
        return reply;
    }
    case MessageType::SetText:
        return target.setText(m.window, m.text) ? doneMessage() : errorMessage(LinkError::UnknownWindow);
    case MessageType::Click:
        return target.click(m.window) ? doneMessage() : errorMessage(LinkError::UnknownWindow);
    case MessageType::GetText: {
        std::optional<std::string> text = target.text(m.window);
        if (!text)
            return errorMessage(LinkError::UnknownWindow);
        // The window's whole text is cut to the requested length, never above WIRE_MAX_TEXT, and
        // never inside a two-byte character.
        const std::size_t limit = std::min<std::size_t>(m.maxLength, WIRE_MAX_TEXT);
        text->resize(cp932PrefixLength(*text, limit));
        Message reply;
        reply.type = MessageType::Text;
        reply.text = std::move(*text);
        return reply;
    }
    case MessageType::Minimize:
        target.minimize();
        return doneMessage();
    default:
        // A second Hello, or a reply type sent as a request.
        return errorMessage(LinkError::UnknownMessage);
    }
}

}
