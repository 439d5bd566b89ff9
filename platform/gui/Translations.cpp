#include "platform/gui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>

namespace translations {

namespace {

    // Qt's translation, with the names the file dialogs give kinds of files ("Folder", "File",
    // "%1 File") looked up where the catalogue keeps them: Qt 6 asks for them in the context
    // QAbstractFileIconProvider, while the catalogue still has them under QFileDialog.
    class QtJapaneseTranslator : public QTranslator
    {
    public:
        using QTranslator::QTranslator;

        QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
            int n = -1) const override
        {
            QString text = QTranslator::translate(context, sourceText, disambiguation, n);
            if (text.isEmpty() && context != nullptr && std::strcmp(context, "QAbstractFileIconProvider") == 0)
                text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
            return text;
        }
    };

}

QTranslator* installQtJapanese(QCoreApplication& app, const QString& directory)
{
    auto* translator = new QtJapaneseTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), directory) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

QTranslator* installQtJapanese(QCoreApplication& app)
{
    return installQtJapanese(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}
