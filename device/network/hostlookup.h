#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <memory>

// A host name looked up on a thread of its own that nobody waits for: a name
// server that never answers holds neither an exchange past its deadline nor
// the program at its exit, as Qt's own lookup would (its threads are waited
// for when the program ends). An address as it stands needs no lookup.
class HostLookup
{
public:
    explicit HostLookup(const QString &host);

    bool done() const;
    // Once done: the addresses, or none and why.
    QList<QHostAddress> addresses() const;
    QString error() const;
    // Readable once done, to wake an event loop with.
    int doneDescriptor() const;

    struct State; // shared with the lookup's thread

private:
    std::shared_ptr<State> m_state;
};
