#include "platform/gui/Translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QString cancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// Each case removes what it installed, so that the others see Qt's own texts.
struct Installed
{
    QTranslator* translator;
    ~Installed()
    {
        if (translator)
            QCoreApplication::removeTranslator(translator);
        delete translator;
    }
};

TEST(QtTranslation, MissingOrBrokenFileInstallsNothing)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const Installed missing { translations::installQtJapanese(*qApp, empty.path()) };
    EXPECT_EQ(missing.translator, nullptr);
    const Installed noDirectory { translations::installQtJapanese(*qApp, empty.filePath(QStringLiteral("none"))) };
    EXPECT_EQ(noDirectory.translator, nullptr);

    QFile broken(empty.filePath(QStringLiteral("qtbase_ja.qm")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a translation file");
    broken.close();
    const Installed unreadable { translations::installQtJapanese(*qApp, empty.path()) };
    EXPECT_EQ(unreadable.translator, nullptr);

    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(QtTranslation, InstalledTranslationTurnsTheStandardButtonsJapanese)
{
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(directory + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "Qt's Japanese translation is not installed (package qt6-translations-l10n)";
    {
        const Installed japanese { translations::installQtJapanese(*qApp) };
        ASSERT_NE(japanese.translator, nullptr);
        EXPECT_EQ(cancelText(), QStringLiteral("キャンセル"));
    }
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

}
