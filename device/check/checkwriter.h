#pragma once

#include <QString>

#include <optional>

// A step as a check file writes it, expecting exactly `reply`: the command,
// and for a query its reply; a reply that is a number (and its unit) alone
// as that number, so that a range is one edit away.
QString checkLine(const QString &command, const std::optional<QString> &reply);
