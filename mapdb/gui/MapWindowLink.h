#pragma once

#include "platform/WindowLinkSession.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MainWindow;
class QWidget;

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
