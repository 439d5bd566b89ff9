#pragma once

#include <QLoggingCategory>

// vantrel's log: failures the window deliberately passes over (the INI file not written at
// close, why a fetch failed) are recorded here. QT_LOGGING_RULES="vantrel.debug=true" shows
// them all.
Q_DECLARE_LOGGING_CATEGORY(lcVantrel)
