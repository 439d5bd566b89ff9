/*
 * Defines the vantrel log category, shown from info level upward.
 */
#include "shopplanner/gui/VantrelLog.h"

Q_LOGGING_CATEGORY(lcVantrel, "vantrel", QtInfoMsg)
