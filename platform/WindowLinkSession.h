#pragma once

#include "platform/WindowLinkWire.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winlink {

// What a window offers to the link. Called on the window's own thread only.
class WindowLinkTarget
{
public:
    virtual ~WindowLinkTarget() = default;

    // True while the window is in the middle of a long job (a search, a database build);
    // requests wait until it is free, as window messages wait for a busy window.
    virtual bool busy() const = 0;
    // Every descendant in window order.
    virtual std::vector<WindowId> children() = 0;
    // false for an id that names no descendant.
    [[nodiscard]] virtual bool setText(WindowId window, std::string_view cp932) = 0;
    // Returns after the click has been handled completely. false for an unknown id.
    [[nodiscard]] virtual bool click(WindowId window) = 0;
    // The whole text of the descendant (CP932); nullopt for an unknown id.
    [[nodiscard]] virtual std::optional<std::string> text(WindowId window) = 0;
    virtual void minimize() = 0;
};

// Length of the longest prefix of a CP932 text that is at most maxLength bytes and does
// not end inside a two-byte character.
std::size_t cp932PrefixLength(std::string_view cp932, std::size_t maxLength);

// The window's side of one connection, without any I/O: bytes in, reply bytes out.
// The handshake and a broken stream before it are answered at once (even while the window
// is busy); requests after it queue up and are handled in order by dispatch(), which the
// owner calls on the window thread whenever the window is free.
class LinkSession
{
public:
    // Requests queued beyond this without their replies being read close the connection.
    static constexpr std::size_t MAX_PENDING = 64;

    LinkSession(std::string className, std::string title);

    // Takes bytes that arrived; appends immediate replies to out.
    void receive(std::string_view bytes, std::string& out);

    bool hasPending() const { return !m_pending.empty(); }

    // Handles queued requests on target, appending one reply each to out, until the queue
    // is empty or the target turns busy.
    void dispatch(WindowLinkTarget& target, std::string& out);

    // The connection must be closed once out has been sent (handshake refused, broken
    // stream). Nothing more is read or answered.
    bool closing() const { return m_closing; }
    bool greeted() const { return m_greeted; }

private:
    struct Pending
    {
        DecodedMessage request;
        LinkError closeWith = LinkError::None; // a refusal that ends the connection
    };

    void greet(const DecodedMessage& hello, std::string& out);
    void refuseNow(LinkError error, std::string& out);
    Message handle(const DecodedMessage& request, WindowLinkTarget& target);

    std::string m_className;
    std::string m_title;
    FrameDecoder m_decoder;
    bool m_greeted = false;
    bool m_closing = false;
    bool m_stopped = false; // no more frames are read
    std::deque<Pending> m_pending;
};

}
