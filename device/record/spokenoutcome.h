#pragma once

#include "exchangerecord.h"

#include <QString>

// What a screen reader says of a finished exchange, right after the window has
// shown it: a query's reply, or that the device sent nothing; a command, that
// it was sent. Empty for a failure, whose dialog speaks for itself.
QString spokenOutcome(const ExchangeRecord &record);
