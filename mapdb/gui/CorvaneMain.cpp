#include "mapdb/MapDatabase.h"
#include "mapdb/gui/MainWindow.h"
#include "mapdb/gui/MapWindowLink.h"
#include "platform/FileLocations.h"
#include "platform/MapWindowName.h"
#include "platform/gui/ProgramIcon.h"
#include "platform/gui/Translations.h"
#include "platform/gui/WindowLinkServer.h"

#include <QApplication>
#include <QTimer>

#include <memory>

// corvane101: the map generator and map database window. It reads no command line: Qt
// gets only the program name.
int main(int, char** argv)
{
    int qtArgc = 1;
    char* qtArgv[] = { argv[0], nullptr };
    QApplication app(qtArgc, qtArgv);
    translations::installQtJapanese(app);
    app.setWindowIcon(programicon::programIcon(QStringLiteral("corvane101")));

    // The database lives next to the program, or in the user's data folder when the program is
    // installed. Beside the program a missing file is silent (the search says so); an installed
    // program offers to build it once the window is up.
    const fileutil::FileLocations files = fileutil::currentFileLocations();
    const std::filesystem::path databasePath = files.dataFile(mapdb::MAPDB_FILE_NAME);
    if (files.mode == fileutil::FileMode::PerUser)
        fileutil::createPrivateDirectories(files.dataDirectory); // where a rebuild saves it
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
    publishMapWindowLink(link, window);

    if (files.mode == fileutil::FileMode::PerUser && !database->isLoaded())
        QTimer::singleShot(0, &window, [&window] { window.offerToBuildMissingDatabase(); });

    return app.exec();
}
