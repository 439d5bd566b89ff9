#include "platform/gui/ProgramIcon.h"

#include <QFile>

namespace programicon {

QIcon programIcon(const QString& program)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(program);
    if (!QFile::exists(path))
        return {};
    const QIcon icon(path);
    // Without the SVG plugin the icon has nothing to draw.
    return icon.pixmap(32, 32).isNull() ? QIcon() : icon;
}

}
