/*
 * Tests the window link's framed wire protocol and the per-connection session built on it.
 * Messages are turned into bytes by encodeFrame. FrameDecoder::feed consumes bytes from a
 * string_view and reports Frame, NeedMore or an error status. decodeMessage then turns a frame's
 * type byte and body into a Message or a LinkError. LinkSession is driven the way a server drives
 * it: receive takes the incoming bytes, then dispatch runs what was queued against a FakeWindow,
 * and both append encoded replies to one buffer that the tests decode again. The session tests
 * cover the handshake that must come first, which errors keep or close the connection, requests
 * waiting while the window is busy, and the limit on pending requests.
 */
#include "platform/WindowLinkWire.h"
#include "platform/WindowLinkSession.h"
#include "tests/platform/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace winlink;
using linktest::FakeWindow;

namespace {

// The class name and default title match those the harness session is built with, so this Hello is
// accepted; passing another version or title gives the refused cases. magic is left at Message's
// default, which the handshake tests show the session accepts.
Message hello(std::uint16_t version = WIRE_VERSION, std::string title = "Corvane")
{
    Message m;
    m.type = MessageType::Hello;
    m.version = version;
    m.className = "CORVANE";
    m.title = std::move(title);
    return m;
}

// Fields other than type and window keep Message's defaults, so a round trip can compare every
// field.
Message request(MessageType type, WindowId window = 0)
{
    Message m;
    m.type = type;
    m.window = window;
    return m;
}

Message getText(WindowId window, std::uint32_t maxLength)
{
    Message m = request(MessageType::GetText, window);
    m.maxLength = maxLength;
    return m;
}

Message setText(WindowId window, std::string text)
{
    Message m = request(MessageType::SetText, window);
    m.text = std::move(text);
    return m;
}

// Splits a reply stream into its messages; fails the test on a broken stream.
std::vector<Message> decodeAll(std::string_view bytes)
{
    // feed shrinks bytes by what it consumes, so the loop moves forward through the stream; a
    // partial frame at the end stops it without failing.
    std::vector<Message> out;
    FrameDecoder decoder;
    while (!bytes.empty()) {
        const FrameDecoder::Status status = decoder.feed(bytes);
        if (status == FrameDecoder::Status::NeedMore)
            break;
        // Any error status fails the test and ends decoding, because a broken decoder would only
        // repeat it.
        EXPECT_EQ(status, FrameDecoder::Status::Frame);
        if (status != FrameDecoder::Status::Frame)
            break;
        const DecodedMessage d = decodeMessage(decoder.type(), decoder.body());
        EXPECT_EQ(d.error, LinkError::None);
        out.push_back(d.message);
    }
    return out;
}

// Four bytes, least significant first: 5 becomes "\x05\x00\x00\x00". The length counts the type
// byte plus the body, as the largest-frame case below shows.
std::string lengthPrefix(std::uint32_t length)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(length >> (8 * i)));
    return s;
}

// One connection's session driven like the server drives it: bytes in, dispatch, bytes out.
struct SessionHarness
{
    FakeWindow window;
    // Constructed with the same class name and title that hello() sends.
    LinkSession session { "CORVANE", "Corvane" };

    std::vector<Message> send(std::string_view bytes)
    {
        std::string out;
        // receive and dispatch append to the same buffer, so replies to the handshake and to
        // requests come back in the order they were produced.
        session.receive(bytes, out);
        session.dispatch(window, out);
        return decodeAll(out);
    }
    std::vector<Message> send(const Message& m) { return send(encodeFrame(m)); }
};

}

TEST(WindowLinkWire, EveryMessageSurvivesEncodingFedOneByteAtATime)
{
    Message children;
    children.type = MessageType::Children;
    children.windows = { 1, 2, 0xFFFFFFFF };
    Message text;
    text.type = MessageType::Text;
    // The explicit length keeps the embedded NUL and the 'x' after it; the string mixes a
    // double-byte character with CR LF.
    text.text = std::string("\x82\xa0\r\n\0x", 6);
    Message error;
    error.type = MessageType::Error;
    error.error = LinkError::UnknownWindow;
    Message helloReply;
    helloReply.type = MessageType::HelloReply;
    helloReply.version = 7;
    // 0xFFFFFFFF in the window list and 0xFFFE as maxLength check that the largest values survive
    // encoding.
    const std::vector<Message> messages = { hello(), request(MessageType::EnumChildren), setText(0x12345678, "B7"),
        request(MessageType::Click, 4), getText(3, 0xFFFE), request(MessageType::Minimize), helloReply, children,
        request(MessageType::Done), text, error };

    std::string stream;
    for (const Message& m : messages)
        encodeFrame(stream, m);

    FrameDecoder decoder;
    std::vector<Message> decoded;
    // Feeding one byte at a time makes the decoder buffer every frame across many calls.
    for (const char c : stream) {
        std::string_view one(&c, 1);
        if (decoder.feed(one) == FrameDecoder::Status::Frame) {
            const DecodedMessage d = decodeMessage(decoder.type(), decoder.body());
            ASSERT_EQ(d.error, LinkError::None);
            decoded.push_back(d.message);
        }
        // feed consumes the byte it is given whether or not that byte completes a frame.
        EXPECT_TRUE(one.empty());
    }
    ASSERT_EQ(decoded.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decoded[i].type, messages[i].type);
        EXPECT_EQ(decoded[i].version, messages[i].version);
        EXPECT_EQ(decoded[i].className, messages[i].className);
        EXPECT_EQ(decoded[i].title, messages[i].title);
        EXPECT_EQ(decoded[i].window, messages[i].window);
        EXPECT_EQ(decoded[i].maxLength, messages[i].maxLength);
        EXPECT_EQ(decoded[i].text, messages[i].text);
        EXPECT_EQ(decoded[i].windows, messages[i].windows);
        EXPECT_EQ(decoded[i].error, messages[i].error);
    }
}

TEST(WindowLinkWire, DecoderStopsAfterEachFrameAndKeepsTheRest)
{
    const std::string stream = encodeFrame(setText(1, "abc")) + encodeFrame(request(MessageType::Click, 4));
    FrameDecoder decoder;
    std::string_view data = stream;
    // One call yields one frame and leaves the following frame's bytes in data.
    ASSERT_EQ(decoder.feed(data), FrameDecoder::Status::Frame);
    EXPECT_EQ(decoder.type(), static_cast<std::uint8_t>(MessageType::SetText));
    EXPECT_EQ(data.size(), encodeFrame(request(MessageType::Click, 4)).size());
    ASSERT_EQ(decoder.feed(data), FrameDecoder::Status::Frame);
    EXPECT_EQ(decoder.type(), static_cast<std::uint8_t>(MessageType::Click));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(decoder.feed(data), FrameDecoder::Status::NeedMore);
}

TEST(WindowLinkWire, BrokenLengthsStopTheDecoderForGood)
{
    struct Case
    {
        std::string bytes;
        FrameDecoder::Status status;
    };
    // Each of these puts the decoder into a broken state. The HTTP request line stands for foreign
    // traffic: its first four bytes, read as a length, exceed the limit. A zero length is Empty,
    // because a frame needs at least its type byte.
    const Case cases[] = {
        { lengthPrefix(WIRE_MAX_FRAME + 1) + "x", FrameDecoder::Status::TooLarge },
        { lengthPrefix(0xFFFFFFFF), FrameDecoder::Status::TooLarge },
        { "GET / HTTP/1.0\r\n\r\n", FrameDecoder::Status::TooLarge },
        { lengthPrefix(0) + "x", FrameDecoder::Status::Empty },
    };
    for (const Case& c : cases) {
        FrameDecoder decoder;
        std::string_view data = c.bytes;
        EXPECT_EQ(decoder.feed(data), c.status);
        EXPECT_TRUE(decoder.broken());
        const std::string frame = encodeFrame(request(MessageType::EnumChildren));
        std::string_view more = frame;
        // Once broken, the decoder returns the same status even for a valid frame.
        EXPECT_EQ(decoder.feed(more), c.status);
    }
    // The largest frame allowed still passes.
    FrameDecoder decoder;
    // The length is exactly WIRE_MAX_FRAME and includes the type byte, so the body is one byte
    // shorter.
    std::string big = lengthPrefix(WIRE_MAX_FRAME) + std::string(1, static_cast<char>(MessageType::Text))
        + std::string(WIRE_MAX_FRAME - 1, 'a');
    std::string_view data = big;
    EXPECT_EQ(decoder.feed(data), FrameDecoder::Status::Frame);
    EXPECT_EQ(decoder.body().size(), WIRE_MAX_FRAME - 1);
}

TEST(WindowLinkWire, UnknownTypesAndMisshapenBodiesAreReported)
{
    // Type 0x00 and an unassigned type are both unknown, and the empty body does not matter.
    EXPECT_EQ(decodeMessage(0x42, "").error, LinkError::UnknownMessage);
    EXPECT_EQ(decodeMessage(0x00, "").error, LinkError::UnknownMessage);
    // A Click body must be exactly four bytes: three and five are both Malformed. EnumChildren
    // must be empty, and a GetText body of eight bytes is accepted.
    EXPECT_EQ(decodeMessage(static_cast<std::uint8_t>(MessageType::Click), "abc").error, LinkError::Malformed);
    EXPECT_EQ(decodeMessage(static_cast<std::uint8_t>(MessageType::Click), "abcde").error, LinkError::Malformed);
    EXPECT_EQ(decodeMessage(static_cast<std::uint8_t>(MessageType::EnumChildren), "x").error, LinkError::Malformed);
    EXPECT_EQ(decodeMessage(static_cast<std::uint8_t>(MessageType::GetText), "12345678").error, LinkError::None);
    // A name length running past the body.
    std::string body = encodeFrame(hello()).substr(5);
    body[6] = 100;
    EXPECT_EQ(decodeMessage(static_cast<std::uint8_t>(MessageType::Hello), body).error, LinkError::Malformed);
    // A children count that promises more ids than the body holds.
    EXPECT_EQ(decodeMessage(static_cast<std::uint8_t>(MessageType::Children), lengthPrefix(1000)).error,
        LinkError::Malformed);
}

TEST(WindowLinkWire, TextsAreCutWithoutSplittingADoubleByteCharacter)
{
    // "あい" in CP932, then "a".
    const std::string text = "\x82\xa0\x82\xa2"
                             "a";
    struct Case
    {
        std::size_t max;
        std::size_t length;
    };
    // The cut never ends between a lead byte and its trail byte: max 1 gives 0 and max 3 gives 2.
    // Once max exceeds the text, the whole five bytes are kept.
    for (const Case c :
        { Case { 0, 0 }, Case { 1, 0 }, Case { 2, 2 }, Case { 3, 2 }, Case { 4, 4 }, Case { 5, 5 }, Case { 99, 5 } })
        EXPECT_EQ(cp932PrefixLength(text, c.max), c.length) << c.max;
    // Half-width katakana are single bytes.
    EXPECT_EQ(cp932PrefixLength("\xb5\xdd\xd8", 2), 2u);
}

TEST(WindowLinkSession, HandshakeThenRequestsInOrder)
{
    SessionHarness h;
    // The reply carries the session's own WIRE_VERSION.
    std::vector<Message> replies = h.send(hello());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, MessageType::HelloReply);
    EXPECT_EQ(replies[0].version, WIRE_VERSION);

    // All five requests arrive in one read and get one reply each, in the order they were sent.
    std::string batch;
    for (const Message& m : { request(MessageType::EnumChildren), setText(1, "B7"), request(MessageType::Click, 3),
             getText(2, 0xFFFE), request(MessageType::Minimize) })
        encodeFrame(batch, m);
    replies = h.send(batch);
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0].type, MessageType::Children);
    EXPECT_EQ(replies[0].windows, (std::vector<WindowId> { 1, 2, 3 }));
    EXPECT_EQ(replies[1].type, MessageType::Done);
    EXPECT_EQ(h.window.text(1), "B7");
    EXPECT_EQ(replies[2].type, MessageType::Done);
    EXPECT_EQ(replies[3].type, MessageType::Text);
    EXPECT_EQ(replies[3].text, "clicked 1");
    EXPECT_EQ(replies[4].type, MessageType::Done);
    EXPECT_TRUE(h.window.minimized());
    EXPECT_FALSE(h.session.closing());
}

TEST(WindowLinkSession, RefusedHandshakesCloseTheConnection)
{
    Message noMagic = hello();
    noMagic.magic = 0x12345678;
    struct Case
    {
        const char* name;
        std::string bytes;
        LinkError error;
    };
    // A version or title mismatch gets its own error; a missing magic, an early request or an
    // unknown frame before greeting are all NotGreeted. An oversized length reports FrameTooLarge
    // even before the handshake.
    const Case cases[] = {
        { "other version", encodeFrame(hello(WIRE_VERSION + 1)), LinkError::BadVersion },
        { "other title", encodeFrame(hello(WIRE_VERSION, "Other")), LinkError::NoSuchWindow },
        { "no magic", encodeFrame(noMagic), LinkError::NotGreeted },
        { "request first", encodeFrame(request(MessageType::EnumChildren)), LinkError::NotGreeted },
        { "garbage", lengthPrefix(5) + "garbage", LinkError::NotGreeted },
        { "oversized", lengthPrefix(WIRE_MAX_FRAME + 1), LinkError::FrameTooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        // A valid Hello follows each bad start, and the single reply shows it is never read once
        // the session is closing.
        const std::vector<Message> replies = h.send(c.bytes + encodeFrame(hello()));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].type, MessageType::Error);
        EXPECT_EQ(replies[0].error, c.error);
        EXPECT_TRUE(h.session.closing());
        EXPECT_FALSE(h.session.greeted());
    }
}

TEST(WindowLinkSession, BadRequestsGetAnErrorAndTheConnectionStays)
{
    SessionHarness h;
    h.send(hello());
    struct Case
    {
        const char* name;
        std::string bytes;
        LinkError error;
    };
    // After greeting, a second Hello or a reply type sent as a request is UnknownMessage, just
    // like an unassigned type byte.
    const Case cases[] = {
        { "unknown type", lengthPrefix(1) + "\x42", LinkError::UnknownMessage },
        { "second hello", encodeFrame(hello()), LinkError::UnknownMessage },
        { "reply type", encodeFrame(request(MessageType::Done)), LinkError::UnknownMessage },
        { "short click", lengthPrefix(3) + std::string("\x04\x01\x00", 3), LinkError::Malformed },
        { "unknown window click", encodeFrame(request(MessageType::Click, 99)), LinkError::UnknownWindow },
        { "unknown window text", encodeFrame(getText(0, 10)), LinkError::UnknownWindow },
        { "unknown window set", encodeFrame(setText(3, "x")), LinkError::UnknownWindow },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The GetText sent after each bad request must still be answered, proving the session kept
        // reading.
        const std::vector<Message> replies = h.send(c.bytes + encodeFrame(getText(1, 10)));
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(replies[0].type, MessageType::Error);
        EXPECT_EQ(replies[0].error, c.error);
        EXPECT_EQ(replies[1].type, MessageType::Text);
        EXPECT_FALSE(h.session.closing());
    }
    // No failing request reached the window.
    EXPECT_EQ(h.window.clicks(), 0);
}

TEST(WindowLinkSession, BrokenStreamAfterRequestsAnswersThemFirst)
{
    SessionHarness h;
    h.send(hello());
    const std::vector<Message> replies
        = h.send(encodeFrame(setText(1, "x")) + lengthPrefix(WIRE_MAX_FRAME + 1) + encodeFrame(setText(1, "y")));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].type, MessageType::Done);
    EXPECT_EQ(replies[1].error, LinkError::FrameTooLarge);
    EXPECT_TRUE(h.session.closing());
    EXPECT_EQ(h.window.text(1), "x");
}

TEST(WindowLinkSession, RequestsWaitWhileTheWindowIsBusyButTheHandshakeDoesNot)
{
    SessionHarness h;
    h.window.isBusy = true;
    // The Hello is answered even though the window is busy, while the Click is held back.
    std::vector<Message> replies = h.send(encodeFrame(hello()) + encodeFrame(request(MessageType::Click, 3)));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, MessageType::HelloReply);
    EXPECT_TRUE(h.session.hasPending());
    EXPECT_EQ(h.window.clicks(), 0);

    h.window.isBusy = false;
    std::string out;
    // Dispatching with no new bytes runs the held request once the window is free.
    h.session.dispatch(h.window, out);
    replies = decodeAll(out);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, MessageType::Done);
    EXPECT_EQ(h.window.clicks(), 1);
}

TEST(WindowLinkSession, PartialFramesAreAssembledAcrossReads)
{
    SessionHarness h;
    const std::string stream = encodeFrame(hello()) + encodeFrame(setText(1, "3CA2"));
    std::vector<Message> replies;
    // Three-byte pieces split the length prefixes and bodies across reads; each piece is
    // dispatched as it arrives.
    for (std::size_t i = 0; i < stream.size(); i += 3) {
        const std::vector<Message> part = h.send(std::string_view(stream).substr(i, 3));
        replies.insert(replies.end(), part.begin(), part.end());
    }
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].type, MessageType::Done);
    EXPECT_EQ(h.window.text(1), "3CA2");
}

TEST(WindowLinkSession, AFloodOfUnreadRequestsClosesTheConnection)
{
    SessionHarness h;
    h.send(hello());
    h.window.isBusy = true;
    std::string flood;
    // MAX_PENDING + 5 clicks are queued while the window is busy and nothing is answered.
    for (std::size_t i = 0; i < LinkSession::MAX_PENDING + 5; ++i)
        encodeFrame(flood, request(MessageType::Click, 3));
    h.send(flood);
    h.window.isBusy = false;
    std::string out;
    h.session.dispatch(h.window, out);
    const std::vector<Message> replies = decodeAll(out);
    // MAX_PENDING requests are answered, then one Overloaded error, after which the connection is
    // closing.
    ASSERT_EQ(replies.size(), LinkSession::MAX_PENDING + 1);
    EXPECT_EQ(replies.back().error, LinkError::Overloaded);
    EXPECT_TRUE(h.session.closing());
}
