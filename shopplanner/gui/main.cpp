#include "platform/AtomicFile.h"
#include "platform/gui/Translations.h"
#include "shopplanner/MapData.h"
#include "shopplanner/gui/VantrelForm.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    translations::installQtJapanese(app);
    // The program keeps its files next to its executable: the map database and the INI file
    // named after the program.
    const std::filesystem::path directory = fileutil::executableDirectory();
    const QString baseName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    TForm1::Options options;
    options.mapDataPath = directory / shopplanner::MAPDATA_FILE_NAME;
    options.iniPath = directory / (baseName.toStdString() + ".ini");
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(QStringLiteral(VANTREL_SHOP_HOST));
    base.setPort(VANTREL_SHOP_PORT);
    options.shopBaseUrl = base;
    TForm1 form(std::move(options));
    form.show();
    return app.exec();
}
