#pragma once

#include <QLoggingCategory>

// The log of corvane101: failures the window leaves quiet on purpose (the database save,
// the CSV export, the window link) are recorded here.
Q_DECLARE_LOGGING_CATEGORY(lcCorvane101)
