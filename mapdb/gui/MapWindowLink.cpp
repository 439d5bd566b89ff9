/*
 * Presents the main window to the window link as a flat numbered set of widgets, handing out and
 * taking in texts as CP932. Every request goes through descendant(), which maps an id to the query
 * dialog or one of its controls, so the ids that children() lists are exactly the ones the other
 * calls accept. Each text call picks its conversion by the widget's kind, and the report box keeps
 * its own bytes. publishMapWindowLink tries to publish the link once and, if that fails, keeps the
 * window's status message in step with the server's later signals.
 */
#include "mapdb/gui/MapWindowLink.h"

#include "mapdb/gui/CorvaneLog.h"
#include "mapdb/gui/MainWindow.h"
#include "mapdb/gui/QueryDialog.h"
#include "mapdb/gui/ReportBox.h"
#include "platform/gui/QtText.h"
#include "platform/gui/WindowLinkServer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

MapWindowLink::MapWindowLink(MainWindow& window)
    : m_window(window)
{
}

bool MapWindowLink::busy() const { return m_window.isBusy(); }

// Id 1 is the dialog and id n from 2 up is controlsInOrder()[n - 2]. For example, id 4 is
// controls[2], the report box, since the dialog creates the rank, seed and report boxes and the
// compute button first. Any other id, including 0 or one past the last control, gives nullptr,
// which every caller turns into a failure.
QWidget* MapWindowLink::descendant(winlink::WindowId window) const
{
    QueryDialog* dialog = m_window.queryDialog();
    if (window == 1)
        return dialog;
    const auto& controls = dialog->controlsInOrder();
    if (window >= 2 && window - 2 < controls.size())
        return controls[window - 2];
    return nullptr;
}

// The ids run from 1 to 1 + the number of controls. With four controls that is 1 to 5, the same
// range that descendant() resolves.
std::vector<winlink::WindowId> MapWindowLink::children()
{
    std::vector<winlink::WindowId> ids;
    const std::size_t count = 1 + m_window.queryDialog()->controlsInOrder().size();
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(static_cast<winlink::WindowId>(i + 1));
    return ids;
}

bool MapWindowLink::setText(winlink::WindowId window, std::string_view cp932)
{
    QWidget* w = descendant(window);
    if (w == nullptr)
        return false;
    // The report box is tested first so its exact bytes are kept rather than run through a
    // QString. A combo box that is not editable, and any widget of another kind such as the
    // results table, is left unchanged, but the call still reports success because the id existed.
    if (auto* report = qobject_cast<ReportBox*>(w))
        report->setCp932Text(cp932);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(codec::toQString(cp932));
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEditable())
        combo->setEditText(codec::toQString(cp932));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(codec::toQString(cp932));
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(codec::toQString(cp932));
    return true;
}

// A widget that is not a button ignores the click, and the call still succeeds for any existing
// id.
bool MapWindowLink::click(winlink::WindowId window)
{
    QWidget* w = descendant(window);
    if (w == nullptr)
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->click();
    return true;
}

// A combo box gives its current text whether or not it is editable.
std::optional<std::string> MapWindowLink::text(winlink::WindowId window)
{
    QWidget* w = descendant(window);
    if (w == nullptr)
        return std::nullopt;
    if (auto* report = qobject_cast<ReportBox*>(w))
        return report->cp932Text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return codec::toCp932(edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return codec::toCp932(combo->currentText());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return codec::toCp932(button->text());
    if (auto* label = qobject_cast<QLabel*>(w))
        return codec::toCp932(label->text());
    // A known widget with no text of its own, such as the dialog or the table, reads as an empty
    // string rather than as a failure.
    return std::string();
}

void MapWindowLink::minimize() { m_window.showMinimized(); }

QString linkProblemText(const winlink::LinkCheck& check)
{
    if (check.ok())
        return {};
    // An error number of 0 gives an empty reason, and the sentence is then built from the check
    // alone.
    const QString reason = check.error != 0 ? codec::fromSystemText(std::strerror(check.error)) : QString();
    const QString why = QString::fromStdString(winlink::linkProblemSentence(check, reason.toStdString()));
    return QStringLiteral("ほかのプログラム（pelmora）からこのウィンドウは操作できません。\n%1。").arg(why);
}

namespace {

// The problem, and while the window waits to take the link over, that it will.
QString waitingLinkProblemText(const winlink::WindowLinkServer& server)
{
    QString text = linkProblemText(server.publishProblem());
    if (server.isWaitingToPublish())
        text += QStringLiteral("\n使えるようになりしだい、このウィンドウが引き継ぎます。");
    return text;
}

}

bool publishMapWindowLink(winlink::WindowLinkServer& server, MainWindow& window)
{
    // publishWhenFree() is called before isPublished() so that the check sees the outcome of this
    // attempt.
    server.publishWhenFree();
    if (server.isPublished())
        return true;
    qCWarning(lcCorvane101, "the window link is not published: %s",
        winlink::describeLinkProblem(server.publishProblem()).c_str());
    window.showLinkProblem(waitingLinkProblemText(server));
    // The window takes the link over once it is free, and then has nothing more to tell.
    QObject::connect(&server, &winlink::WindowLinkServer::published, &window, [&server, &window] {
        qCInfo(lcCorvane101, "the window link is published at %s", server.socketPath().c_str());
        window.showLinkProblem(QString());
    });
    // These connections are made only when the first attempt fails. Both use the window as their
    // context, so Qt drops them once the window is destroyed.
    QObject::connect(&server, &winlink::WindowLinkServer::publishProblemChanged, &window, [&server, &window] {
        qCWarning(lcCorvane101, "the window link is still not published: %s",
            winlink::describeLinkProblem(server.publishProblem()).c_str());
        window.showLinkProblem(waitingLinkProblemText(server));
    });
    return false;
}
