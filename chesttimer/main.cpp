/*
 * Starts the application with the form, taking the settings file from the executable's folder and
 * linking to the map window only when built with PELMORA_HAS_WINDOW_LINK.
 */
#include "chesttimer/PelmoraForm.h"
#include "platform/AtomicFile.h"

#ifdef PELMORA_HAS_WINDOW_LINK
#include "chesttimer/WindowLinkMapWindow.h"
#endif

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::filesystem::path directory = fileutil::executableDirectory();
    std::unique_ptr<chesttimer::MapWindowLink> link;
#ifdef PELMORA_HAS_WINDOW_LINK
    link = std::make_unique<WindowLinkMapWindow>(directory);
#endif
    PelmoraForm form(std::move(link), directory / chesttimer::SETTINGS_FILE_NAME);
    form.show();
    return app.exec();
}
