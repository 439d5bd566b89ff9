/*
 * Defines the logging category declared in the header, named corvane101.
 */
#include "mapdb/gui/CorvaneLog.h"

Q_LOGGING_CATEGORY(lcCorvane101, "corvane101")
