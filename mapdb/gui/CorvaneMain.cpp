#include "mapdb/MapDatabase.h"
#include "mapdb/gui/MainWindow.h"
#include "platform/AtomicFile.h"
#include "platform/gui/Translations.h"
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
    translations::installQtJapanese(app);

    // The database lives next to the program; a missing file is silent (the search says so).
    const std::filesystem::path databasePath = fileutil::executableDirectory() / mapdb::MAPDB_FILE_NAME;
    auto database = std::make_unique<MapDatabase>();
    database->Load(databasePath);

    MainWindow window(*database, databasePath);
    window.show();

    // Other programs of the suite drive this window over the link; without it the window
    // still works on its own.
    winlink::WindowLinkServer link(window, MainWindow::LINK_CLASS_NAME, MainWindow::WINDOW_TITLE);
    QObject::connect(
        &window, &MainWindow::becameIdle, &link, &winlink::WindowLinkServer::dispatchPending, Qt::QueuedConnection);
    link.publish();

    return app.exec();
}
