#pragma once

#include "platform/WindowLinkSession.h"
#include "platform/WindowLinkSocket.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MainWindow;
class QWidget;

namespace winlink {
class WindowLinkServer;
}

// What the window link sees of the map window: the query dialog as descendant 1, then the
// dialog's controls in window order (rank box, seed box, report box, compute button, ...).
// Texts cross as CP932. The window counts as busy while it runs a search or a rebuild, so
// requests wait for it as window messages wait for a busy window.
class MapWindowLink : public winlink::WindowLinkTarget
{
public:
    explicit MapWindowLink(MainWindow& window);

    bool busy() const override;
    std::vector<winlink::WindowId> children() override;
    bool setText(winlink::WindowId window, std::string_view cp932) override;
    // A click on a button runs its handler before this returns: for the compute button the
    // map and its report are done. A click that starts a search returns at once; the link
    // holds its reply until the window is idle again.
    bool click(winlink::WindowId window) override;
    std::optional<std::string> text(winlink::WindowId window) override;
    void minimize() override;

private:
    QWidget* descendant(winlink::WindowId window) const;

    MainWindow& m_window;
};

// What the window shows when its link cannot be published: a line saying that other
// programs (the chest timer) cannot reach it, and a line saying why, naming the directory.
QString linkProblemText(const winlink::LinkCheck& check);

// Publishes the window's link. When it cannot be published, the reason is logged and the
// window tells the user on its status line; when the reason may pass (another corvane101
// answers), the window takes the link as soon as it is free and clears the message. Returns
// whether the link is up now.
bool publishMapWindowLink(winlink::WindowLinkServer& server, MainWindow& window);
