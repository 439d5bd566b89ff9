/*
 * Encodes and decodes the window link's messages, and splits an incoming byte stream into frames.
 * encodeFrame writes the body into a scratch string with the little-endian put helpers, then puts
 * the length (body plus type byte) and the type byte in front of it. A receiver passes raw bytes
 * to FrameDecoder::feed until it reports a frame, then hands type() and body() to decodeMessage.
 * decodeMessage reads fields through BodyReader and reports Malformed when a field is short or
 * bytes are left over. Names longer than WIRE_MAX_NAME are cut when encoded but rejected when
 * decoded.
 */
#include "platform/WindowLinkWire.h"

#include <algorithm>

namespace winlink {
namespace {

    void putU8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }

    void putU16(std::string& out, std::uint16_t v)
    {
        putU8(out, static_cast<std::uint8_t>(v));
        putU8(out, static_cast<std::uint8_t>(v >> 8));
    }

    void putU32(std::string& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            putU8(out, static_cast<std::uint8_t>(v >> (8 * i)));
    }

    void putName(std::string& out, std::string_view name)
    {
        // The cut is by bytes, to at most 255, so the length fits its u16 and passes the decoder's
        // name limit.
        name = name.substr(0, WIRE_MAX_NAME);
        putU16(out, static_cast<std::uint16_t>(name.size()));
        out.append(name);
    }

    // Reads little-endian fields from the front of a body; any short read sets failed.
    class BodyReader
    {
    public:
        explicit BodyReader(std::string_view body)
            : m_rest(body)
        {
        }

        // Builds the value least significant byte first; for example, bytes 01 02 with width 2
        // give 0x0201. A short read empties the rest, so every later read also fails and returns
        // 0.
        std::uint32_t uint(std::size_t width)
        {
            if (m_rest.size() < width) {
                m_failed = true;
                m_rest = {};
                return 0;
            }
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < width; ++i)
                v |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_rest[i])) << (8 * i);
            m_rest.remove_prefix(width);
            return v;
        }

        std::string name()
        {
            // The length comes from uint(2), so a missing length field also fails the reader
            // before the bounds check.
            const std::size_t length = uint(2);
            if (length > WIRE_MAX_NAME || m_rest.size() < length) {
                m_failed = true;
                m_rest = {};
                return {};
            }
            std::string s(m_rest.substr(0, length));
            m_rest.remove_prefix(length);
            return s;
        }

        // Takes every remaining byte, so it can only be the last field of a body.
        std::string_view rest()
        {
            const std::string_view r = m_rest;
            m_rest = {};
            return r;
        }

        // The whole body was read and nothing was missing.
        bool complete() const { return !m_failed && m_rest.empty(); }

    private:
        std::string_view m_rest;
        bool m_failed = false;
    };

}

void encodeFrame(std::string& out, const Message& message)
{
    std::string body;
    switch (message.type) {
    case MessageType::Hello:
        putU32(body, message.magic);
        putU16(body, message.version);
        putName(body, message.className);
        putName(body, message.title);
        break;
    case MessageType::EnumChildren:
    case MessageType::Minimize:
    case MessageType::Done:
        break;
    case MessageType::SetText:
        putU32(body, message.window);
        body.append(std::string_view(message.text).substr(0, WIRE_MAX_TEXT));
        break;
    case MessageType::Click:
        putU32(body, message.window);
        break;
    case MessageType::GetText:
        putU32(body, message.window);
        putU32(body, message.maxLength);
        break;
    case MessageType::HelloReply:
        putU16(body, message.version);
        break;
    case MessageType::Children: {
        // Caps the id count so the frame stays within WIRE_MAX_FRAME. (0x100000 - 8) / 4 = 262142
        // ids gives a length field of 1 + 4 + 4 * 262142 = 1048573.
        const std::size_t count = std::min<std::size_t>(message.windows.size(), (WIRE_MAX_FRAME - 8) / 4);
        putU32(body, static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i)
            putU32(body, message.windows[i]);
        break;
    }
    case MessageType::Text:
        body.append(std::string_view(message.text).substr(0, WIRE_MAX_TEXT));
        break;
    case MessageType::Error:
        putU8(body, static_cast<std::uint8_t>(message.error));
        break;
    }
    // The length counts the type byte, so an empty body still gives 1 and never the 0 that the
    // decoder treats as a broken stream.
    putU32(out, static_cast<std::uint32_t>(body.size() + 1));
    putU8(out, static_cast<std::uint8_t>(message.type));
    out.append(body);
}

std::string encodeFrame(const Message& message)
{
    std::string out;
    encodeFrame(out, message);
    return out;
}

DecodedMessage decodeMessage(std::uint8_t type, std::string_view body)
{
    DecodedMessage d;
    Message& m = d.message;
    m.type = static_cast<MessageType>(type);
    BodyReader r(body);
    switch (m.type) {
    case MessageType::Hello:
        m.magic = r.uint(4);
        m.version = static_cast<std::uint16_t>(r.uint(2));
        m.className = r.name();
        m.title = r.name();
        break;
    case MessageType::EnumChildren:
    case MessageType::Minimize:
    case MessageType::Done:
        break;
    case MessageType::SetText:
        m.window = r.uint(4);
        m.text = std::string(r.rest());
        break;
    case MessageType::Click:
        m.window = r.uint(4);
        break;
    case MessageType::GetText:
        m.window = r.uint(4);
        m.maxLength = r.uint(4);
        break;
    case MessageType::HelloReply:
        m.version = static_cast<std::uint16_t>(r.uint(2));
        break;
    case MessageType::Children: {
        const std::uint32_t count = r.uint(4);
        // Bounds the count by the body size before reserve, so a large count in a short body
        // cannot reserve a huge vector. Any shortfall that remains makes the reads fail and is
        // caught by complete().
        if (count > body.size() / 4) {
            d.error = LinkError::Malformed;
            return d;
        }
        m.windows.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            m.windows.push_back(r.uint(4));
        break;
    }
    case MessageType::Text:
        m.text = std::string(r.rest());
        break;
    case MessageType::Error:
        m.error = static_cast<LinkError>(r.uint(1));
        break;
    default:
        d.error = LinkError::UnknownMessage;
        return d;
    }
    // complete() also rejects leftover bytes; for example, a Click with a 5-byte body is
    // Malformed.
    if (!r.complete())
        d.error = LinkError::Malformed;
    return d;
}

FrameDecoder::FrameDecoder(std::uint32_t maxFrame)
    : m_maxFrame(maxFrame)
{
}

FrameDecoder::Status FrameDecoder::feed(std::string_view& data)
{
    // Broken is sticky: every later feed takes no bytes and returns the same status.
    if (m_state == State::Broken)
        return m_brokenStatus;
    // After a Frame, type() and body() stay valid until this call; only then is the state reset
    // for the next frame.
    if (m_state == State::Done) {
        m_state = State::Length;
        m_lengthHave = 0;
        m_body.clear();
    }
    // The loop goes on in the Body state even with no data left. A frame of length 1 (type byte
    // only) therefore completes right after its type byte, without waiting for more input.
    while (!data.empty() || m_state == State::Body) {
        switch (m_state) {
        case State::Length:
            m_lengthBytes[m_lengthHave++] = static_cast<unsigned char>(data.front());
            data.remove_prefix(1);
            if (m_lengthHave == WIRE_LENGTH_SIZE) {
                m_length = 0;
                for (std::size_t i = 0; i < WIRE_LENGTH_SIZE; ++i)
                    m_length |= static_cast<std::uint32_t>(m_lengthBytes[i]) << (8 * i);
                // A length of 0 has no type byte, and there is no way to find the next frame after
                // a bad length, so the decoder stops for good.
                if (m_length == 0 || m_length > m_maxFrame) {
                    m_state = State::Broken;
                    m_brokenStatus = m_length == 0 ? Status::Empty : Status::TooLarge;
                    return m_brokenStatus;
                }
                m_state = State::Type;
            }
            break;
        case State::Type:
            m_type = static_cast<std::uint8_t>(data.front());
            data.remove_prefix(1);
            m_state = State::Body;
            break;
        case State::Body: {
            // The bytes still missing: the length minus the type byte minus what is held. For
            // example, length 9 with 3 body bytes held wants 5.
            const std::size_t want = m_length - 1 - m_body.size();
            const std::size_t take = std::min(want, data.size());
            m_body.append(data.substr(0, take));
            data.remove_prefix(take);
            if (m_body.size() == m_length - 1) {
                m_state = State::Done;
                return Status::Frame;
            }
            // Reached only when the data ran out before the body was whole.
            return Status::NeedMore;
        }
        case State::Done:
        case State::Broken:
            break;
        }
    }
    return Status::NeedMore;
}

}
