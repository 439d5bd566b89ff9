/*
 * Defines the lcPelmora logging category, logged under the name pelmora.
 */
#include "chesttimer/gui/PelmoraLog.h"

Q_LOGGING_CATEGORY(lcPelmora, "pelmora")
