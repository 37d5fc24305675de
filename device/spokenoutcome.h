#pragma once

#include "exchangerecord.h"

#include <QString>

// What a screen reader says of a finished exchange, right after the window has
// shown it: a query's reply, or that the device sent nothing; a command, that
// it was sent. Empty for a failure, whose dialog speaks for itself.
QString spokenOutcome(const ExchangeRecord &record);

// Bytes in a form worth hearing: text as itself, each control code by its name
// ("ESC"), any other byte that draws nothing as its hex code; mostly binary
// bytes as hex; a long text cut after a sentence or two, with its byte count.
// A reply's closing line end is left unsaid.
QString spokenBytes(const QByteArray &bytes);
