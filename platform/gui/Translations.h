#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// The windows are Japanese; Qt's own texts (the file dialogs, the OK / Cancel / Yes / No
// buttons of message boxes and button boxes) come from Qt's Japanese translation when the
// system has it, and stay as they are when it does not.
namespace translations {

// Loads qtbase_ja.qm from directory and installs it on app (the translator belongs to app).
// Returns the installed translator, or nullptr when the file is missing or unreadable; nothing
// is installed then and nothing is said.
QTranslator* installQtJapanese(QCoreApplication& app, const QString& directory);

// The same from Qt's own translations directory.
QTranslator* installQtJapanese(QCoreApplication& app);

}
