#pragma once

#include <QLoggingCategory>

// vantrel's log: failures the window deliberately passes over (the INI file not written at
// close, why a fetch failed) are recorded here, on standard error; QT_LOGGING_RULES can
// silence them ("vantrel.info=false").
Q_DECLARE_LOGGING_CATEGORY(lcVantrel)
