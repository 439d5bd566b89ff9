#include "chesttimer/gui/PelmoraForm.h"
#include "platform/AtomicFile.h"
#include "platform/gui/Translations.h"

#include "chesttimer/WindowLinkMapWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    translations::installQtJapanese(app);
    const std::filesystem::path directory = fileutil::executableDirectory();
    std::unique_ptr<chesttimer::MapWindowLink> link = std::make_unique<WindowLinkMapWindow>(directory);
    PelmoraForm form(std::move(link), directory / chesttimer::SETTINGS_FILE_NAME);
    form.show();
    return app.exec();
}
