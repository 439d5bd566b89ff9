#pragma once

#include <QLoggingCategory>

// pelmora's log: failures the window goes on without on purpose (an unreadable settings file,
// an exchange stopped at close, no audio output) are recorded here and never shown.
Q_DECLARE_LOGGING_CATEGORY(lcPelmora)
