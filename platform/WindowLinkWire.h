#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The wire format of the window link: how another program of the suite drives the map
// window (find it, list its controls, set a text, click, read a text).
//
// A frame is a 4-byte little-endian length, then that many bytes: one type byte and the
// body. Integers in bodies are little-endian; texts are CP932 bytes. The first frame of a
// connection must be Hello (magic and version); the window answers HelloReply or Error.
// Every later request gets exactly one reply, in order.
namespace winlink {

using WindowId = std::uint32_t;

inline constexpr std::uint32_t WIRE_MAGIC = 0x4B4C5643; // "CVLK"
inline constexpr std::uint16_t WIRE_VERSION = 1;
inline constexpr std::size_t WIRE_LENGTH_SIZE = 4;
// Largest length field (type byte plus body) either side accepts.
inline constexpr std::uint32_t WIRE_MAX_FRAME = 0x100000;
// Largest text that travels in one frame (the rest of the frame is the type and a window id).
inline constexpr std::size_t WIRE_MAX_TEXT = WIRE_MAX_FRAME - 16;
// Longest class name or title in a Hello.
inline constexpr std::size_t WIRE_MAX_NAME = 255;

enum class MessageType : std::uint8_t
{
    Hello = 0x01, // magic u32, version u16, class name and title (u16 length + bytes each)
    EnumChildren = 0x02, // empty body
    SetText = 0x03, // window u32, then the text (rest of the body)
    Click = 0x04, // window u32
    GetText = 0x05, // window u32, maximum length u32
    Minimize = 0x06, // empty body: show the window minimised (sent by the starter)

    HelloReply = 0x81, // version u16
    Children = 0x82, // count u32, then count window ids u32
    Done = 0x83, // empty body: SetText, Click, Minimize handled
    Text = 0x85, // the text (whole body)
    Error = 0xFF, // error code u8
};

enum class LinkError : std::uint8_t
{
    None = 0,
    BadVersion = 1, // Hello with another version: the connection is closed
    NoSuchWindow = 2, // Hello for a class or title this window does not have: closed
    NotGreeted = 3, // a request before Hello, or a Hello without the magic: closed
    UnknownMessage = 4, // a type this version does not know: the connection stays
    Malformed = 5, // a known type with a body of the wrong shape: the connection stays
    UnknownWindow = 6, // a window id that enumChildren never handed out: the connection stays
    FrameTooLarge = 7, // length field above WIRE_MAX_FRAME: closed
    EmptyFrame = 8, // length field 0 (no type byte): closed
    Overloaded = 9, // too many requests queued without reading replies: closed
};

// One message of either direction; only the fields of its type are used.
struct Message
{
    MessageType type = MessageType::Error;
    std::uint16_t version = 0; // Hello, HelloReply
    std::uint32_t magic = WIRE_MAGIC; // Hello
    std::string className; // Hello
    std::string title; // Hello
    WindowId window = 0; // SetText, Click, GetText
    std::uint32_t maxLength = 0; // GetText
    std::string text; // SetText, Text
    std::vector<WindowId> windows; // Children
    LinkError error = LinkError::None; // Error
};

// Appends the whole frame of message to out.
void encodeFrame(std::string& out, const Message& message);
std::string encodeFrame(const Message& message);

struct DecodedMessage
{
    LinkError error = LinkError::None; // UnknownMessage or Malformed when not None
    Message message;
};

// Reads the type byte and body of one frame.
DecodedMessage decodeMessage(std::uint8_t type, std::string_view body);

// Splits a byte stream into frames. Bytes may arrive in pieces of any size; feed() takes
// what it can and stops after each complete frame so that the caller handles it before
// reading on. A length above the limit or of 0 is a broken stream: the decoder stops for
// good (there is no way to find the next frame).
class FrameDecoder
{
public:
    enum class Status
    {
        NeedMore, // every byte given was taken; no frame is complete yet
        Frame, // a frame is complete: type() and body() until the next feed()
        TooLarge, // broken stream (sticky)
        Empty, // broken stream (sticky)
    };

    explicit FrameDecoder(std::uint32_t maxFrame = WIRE_MAX_FRAME);

    // Takes bytes from the front of data (data is advanced past what was taken).
    Status feed(std::string_view& data);

    std::uint8_t type() const { return m_type; }
    std::string_view body() const { return m_body; }
    bool broken() const { return m_state == State::Broken; }

private:
    enum class State
    {
        Length,
        Type,
        Body,
        Done,
        Broken
    };

    std::uint32_t m_maxFrame;
    State m_state = State::Length;
    Status m_brokenStatus = Status::NeedMore;
    unsigned char m_lengthBytes[WIRE_LENGTH_SIZE] = {};
    std::size_t m_lengthHave = 0;
    std::uint32_t m_length = 0;
    std::uint8_t m_type = 0;
    std::string m_body;
};

}
