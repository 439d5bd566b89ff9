/*
 * Checks that installing Qt's Japanese translation changes Qt's own texts, and that each program
 * has a built-in icon. installQtJapanese returns the translator it installed, or null when the
 * file or its directory is missing or the file cannot be loaded. Installed removes and deletes the
 * translator when a case ends, so later cases see the English texts again. cancelText uses a
 * standard button's text to tell whether a translation is active. Cases that need Qt's installed
 * Japanese file or SVG support are skipped when these are absent.
 */
#include "platform/gui/Translations.h"
#include "platform/gui/ProgramIcon.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QString cancelText()
{
    // A new box is made on each call, so its text reflects the translators installed at that
    // moment.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// Each case removes what it installed, so that the others see Qt's own texts.
struct Installed
{
    // Null when nothing was installed; then only the delete runs, and deleting null does nothing.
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
    // A file with the expected name but content that is not a translation must also be refused.
    broken.write("not a translation file");
    broken.close();
    const Installed unreadable { translations::installQtJapanese(*qApp, empty.path()) };
    EXPECT_EQ(unreadable.translator, nullptr);

    // After all three refusals, the standard button keeps its English text.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(QtTranslation, InstalledTranslationTurnsTheStandardButtonsJapanese)
{
    // Without a directory argument, the translation is read from Qt's own translations path, so
    // the file is looked for there first.
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(directory + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "Qt's Japanese translation is not installed (package qt6-translations-l10n)";
    {
        const Installed japanese { translations::installQtJapanese(*qApp) };
        ASSERT_NE(japanese.translator, nullptr);
        EXPECT_EQ(cancelText(), QStringLiteral("キャンセル"));
    }
    // The inner scope has removed the translator, so the English text must come back.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

// The file dialogs name the kind of each entry ("Folder" for a folder): in Japanese too.
TEST(QtTranslation, TheFileDialogsNameKindsOfFilesInJapanese)
{
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(directory + QStringLiteral("/qtbase_ja.qm")))
        GTEST_SKIP() << "Qt's Japanese translation is not installed (package qt6-translations-l10n)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QFileInfo entry(folder.path());
    // The English name is read before installing, so it can be compared once the translator is
    // removed.
    const QString english = QFileIconProvider().type(entry);
    {
        const Installed japanese { translations::installQtJapanese(*qApp) };
        ASSERT_NE(japanese.translator, nullptr);
        EXPECT_EQ(QFileIconProvider().type(entry), QStringLiteral("フォルダ"));
    }
    EXPECT_EQ(QFileIconProvider().type(entry), english);
}

// Each program's icon is built in and drawn from the package's drawing.
TEST(ProgramIcons, EachProgramHasItsIcon)
{
    if (!QImageReader::supportedImageFormats().contains("svg"))
        GTEST_SKIP() << "Qt cannot draw SVG here (package libqt6svg6)";
    QImage previous;
    // Each icon is compared with the one before it, and the first with an empty image.
    for (const char* program : { "corvane101", "pelmora", "vantrel" }) {
        SCOPED_TRACE(program);
        const QIcon icon = programicon::programIcon(QString::fromLatin1(program));
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(48, 48).toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_NE(image, previous); // three different drawings
        previous = image;
    }
    // A program name with no built-in drawing gives a null icon.
    EXPECT_TRUE(programicon::programIcon(QStringLiteral("other")).isNull());
}

}
