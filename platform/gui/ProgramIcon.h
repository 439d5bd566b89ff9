#pragma once

#include <QIcon>
#include <QString>

// The icons of the suite's programs, the same drawings the package installs for the desktop,
// built into the programs as Qt resources (":/icons/<program>.svg").
namespace programicon {

// The icon of "corvane101", "pelmora" or "vantrel"; a null icon for another name, or where
// Qt cannot draw SVG (its SVG plugin is missing).
QIcon programIcon(const QString& program);

}
