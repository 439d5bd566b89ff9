#include "chesttimer/gui/PelmoraForm.h"
#include "platform/FileLocations.h"
#include "platform/gui/ProgramIcon.h"
#include "platform/gui/Translations.h"

#include "chesttimer/WindowLinkMapWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    translations::installQtJapanese(app);
    app.setWindowIcon(programicon::programIcon(QStringLiteral("pelmora")));
    // corvane101 is started from this program's own folder; the settings are read from the
    // folder the file locations name (beside the program, or the user's configuration folder).
    const fileutil::FileLocations files = fileutil::currentFileLocations();
    std::unique_ptr<chesttimer::MapWindowLink> link = std::make_unique<WindowLinkMapWindow>(files.programDirectory);
    PelmoraForm form(std::move(link), files.configFile(chesttimer::SETTINGS_FILE_NAME));
    form.show();
    return app.exec();
}
