#include "chesttimer/gui/PelmoraLog.h"

// Notes (debug) are recorded when asked for (QT_LOGGING_RULES="pelmora.debug=true"); what
// the user may want to know of (info and above) goes to the error output by default.
Q_LOGGING_CATEGORY(lcPelmora, "pelmora", QtInfoMsg)
