#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Telnet's framing (RFC 854, 855, 856): what a peer sends, split into the data
// and the commands among it, and data put into the form a peer reads. Knows no
// option's meaning; keeps nothing but its state between segments and at most
// one subnegotiation of `subnegotiationLimit` bytes.
namespace telnet {

constexpr quint8 iac = 255;
constexpr quint8 dont = 254;
constexpr quint8 doVerb = 253;
constexpr quint8 wont = 252;
constexpr quint8 will = 251;
constexpr quint8 sb = 250;
constexpr quint8 se = 240;

// Longer than any RFC 2217 answer an exchange waits for; a longer body is
// dropped whole.
constexpr qsizetype subnegotiationLimit = 64;

struct Event
{
    enum class Type { Will, Wont, Do, Dont, Subnegotiation };
    Type type;
    quint8 option;
    QByteArray body; // a subnegotiation's bytes after the option, IAC IAC undone
    bool operator==(const Event &other) const
    {
        return type == other.type && option == other.option && body == other.body;
    }
};

struct Parsed
{
    QByteArray data;
    std::vector<Event> events;
};

class Reader
{
public:
    // Text mode (no BINARY from the peer): CR NUL stands for a bare CR.
    void setBinary(bool binary) { m_binary = binary; }

    // One segment as it came. Commands may be split across segments, with one
    // exception: an IAC that ends a segment and is followed in the next by a
    // whole command (IAC and a verb, SB or SE) was a stray byte, and is dropped,
    // so that it cannot turn the next answer into data. An IAC before a byte
    // that is no command (below SE) is dropped and the byte kept.
    Parsed read(QByteArrayView segment);

private:
    enum class State { Data, Iac, Verb, Sub, SubIac, Oversized, OversizedIac };
    void take(quint8 byte, Parsed &out);

    State m_state = State::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    bool m_binary = false;
    bool m_lastWasCr = false;
    bool m_segmentEndedInIac = false;
};

// `bytes` as data on the wire: IAC doubled, and in text mode a CR that is not
// followed by LF sent as CR NUL.
QByteArray encode(QByteArrayView bytes, bool binary);

// IAC `verb` `option`.
QByteArray command(quint8 verb, quint8 option);

// IAC SB `option` `body` IAC SE, an IAC in the body doubled.
QByteArray subnegotiation(quint8 option, QByteArrayView body);

} // namespace telnet
