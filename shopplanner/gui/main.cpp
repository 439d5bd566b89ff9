#include "platform/FileLocations.h"
#include "platform/gui/ProgramIcon.h"
#include "platform/gui/Translations.h"
#include "shopplanner/MapData.h"
#include "shopplanner/gui/VantrelForm.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    translations::installQtJapanese(app);
    app.setWindowIcon(programicon::programIcon(QStringLiteral("vantrel")));
    // The program's files: the map database that corvane101 writes and the INI file named after
    // the program, next to the executable or in the user's folders when installed.
    const fileutil::FileLocations files = fileutil::currentFileLocations();
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    TForm1::Options options;
    options.mapDataPath = files.dataFile(shopplanner::MAPDATA_FILE_NAME);
    options.iniPath = files.configFile(baseName.toStdString() + ".ini");
    if (files.mode == fileutil::FileMode::PerUser)
        fileutil::createPrivateDirectories(files.configDirectory); // the INI file is written at close
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(QStringLiteral(VANTREL_SHOP_HOST));
    base.setPort(VANTREL_SHOP_PORT);
    options.shopBaseUrl = base;
    TForm1 form(std::move(options));
    form.show();
    return app.exec();
}
