#pragma once

#include <QApplication>
#include <QFileDialog>

#include <filesystem>

// The dialogs a window opens without waiting for them (open()), found and answered as the
// player would answer them.
namespace testsupport {

// The window-modal dialog on screen, when it is a T; nullptr otherwise.
template <class T> T* activeDialog() { return qobject_cast<T*>(QApplication::activeModalWidget()); }

// Chooses the file in an open file dialog and accepts it, as typing its name and pressing the
// dialog's button do.
inline void chooseFile(QFileDialog& dialog, const std::filesystem::path& file)
{
    dialog.selectFile(QString::fromStdString(file.string()));
    static_cast<QDialog&>(dialog).accept();
}

}
