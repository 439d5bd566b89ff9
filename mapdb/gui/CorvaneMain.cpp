#include "mapdb/MapDatabase.h"
#include "mapdb/gui/CorvaneLog.h"
#include "mapdb/gui/MainWindow.h"
#include "mapdb/gui/MapWindowLink.h"
#include "platform/AtomicFile.h"
#include "platform/MapWindowName.h"
#include "platform/gui/WindowLinkServer.h"

#include <QApplication>

#include <memory>

// corvane101: the map generator and map database window. It reads no command line: Qt
// gets only the program name.
int main(int, char** argv)
{
    int qtArgc = 1;
    char* qtArgv[] = { argv[0], nullptr };
    QApplication app(qtArgc, qtArgv);

    // The database lives next to the program; a missing file is silent (the search says so).
    const std::filesystem::path databasePath = fileutil::executableDirectory() / mapdb::MAPDB_FILE_NAME;
    auto database = std::make_unique<MapDatabase>();
    database->Load(databasePath);

    MainWindow window(*database, databasePath);
    window.show();

    // Other programs of the suite drive this window over the link; without it the window
    // still works on its own.
    MapWindowLink target(window);
    winlink::WindowLinkServer link(
        target, std::string(winlink::MAP_WINDOW_CLASS), std::string(winlink::MAP_WINDOW_TITLE));
    QObject::connect(
        &window, &MainWindow::becameIdle, &link, &winlink::WindowLinkServer::dispatchPending, Qt::QueuedConnection);
    if (!link.publish())
        qCWarning(lcCorvane101, "the window link could not be published");

    return app.exec();
}
