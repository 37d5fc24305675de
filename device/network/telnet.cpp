/*
 * Splits a Telnet byte stream into data and option events, and builds the bytes that go the other
 * way. Reader::read feeds a segment byte by byte to take(), whose state outlives the call, so a
 * command cut between two segments is completed by the next. Events and data come back separately,
 * without their order relative to each other.
 */
#include "telnet.h"

namespace telnet {

namespace {

bool isVerb(quint8 byte)
{
    return byte >= will && byte <= dont;
}

Event::Type typeOf(quint8 verb)
{
    switch (verb) {
    case will:
        return Event::Type::Will;
    case wont:
        return Event::Type::Wont;
    case doVerb:
        return Event::Type::Do;
    default:
        return Event::Type::Dont;
    }
}

} // namespace

Parsed Reader::read(QByteArrayView segment)
{
    Parsed out;
    // An IAC left over from the last segment is dropped if this one opens with a whole command:
    // FF, then FF FD 2C, reads as DO 44 and not as data FF FD 2C.
    if (m_segmentEndedInIac && m_state == State::Iac && segment.size() >= 2 && quint8(segment[0]) == iac
        && quint8(segment[1]) != iac && quint8(segment[1]) >= se) {
        // The stray IAC goes; this segment's command is read from its start.
        m_state = State::Data;
    }
    for (qsizetype i = 0; i < segment.size(); ++i)
        take(quint8(segment[i]), out);
    m_segmentEndedInIac = m_state == State::Iac && !segment.isEmpty();
    return out;
}

void Reader::take(quint8 byte, Parsed &out)
{
    switch (m_state) {
    case State::Data:
        if (byte == iac) {
            m_state = State::Iac;
            return;
        }
        // Outside binary mode a bare CR travels as CR NUL, so that NUL is dropped; after any other
        // byte it is data.
        if (!(byte == 0 && m_lastWasCr && !m_binary))
            out.data += char(byte);
        m_lastWasCr = byte == '\r';
        return;
    case State::Iac:
        m_state = State::Data;
        if (byte == iac) {
            out.data += char(iac);
            m_lastWasCr = false;
        } else if (byte == sb) {
            m_sub.clear();
            m_state = State::Sub;
        } else if (isVerb(byte)) {
            m_verb = byte;
            m_state = State::Verb;
        } else if (byte < se) {
            // No command: the byte is data the peer forgot to escape.
            out.data += char(byte);
            m_lastWasCr = byte == '\r';
        }
        // NOP, GA, SE out of place and the like carry nothing.
        return;
    case State::Verb:
        out.events.push_back({typeOf(m_verb), byte, {}});
        m_state = State::Data;
        return;
    case State::Sub:
        if (byte == iac) {
            m_state = State::SubIac;
        } else if (m_sub.size() < subnegotiationLimit + 1) {
            // The extra byte of room is for the option, which m_sub holds ahead of the value.
            m_sub += char(byte);
        } else {
            m_sub.clear();
            m_state = State::Oversized;
        }
        return;
    case State::SubIac:
        if (byte == se) {
            if (!m_sub.isEmpty())
                out.events.push_back({Event::Type::Subnegotiation, quint8(m_sub[0]), m_sub.mid(1)});
            m_sub.clear();
            m_state = State::Data;
        } else if (m_sub.size() < subnegotiationLimit + 1) {
            m_sub += char(byte); // a doubled IAC in a value
            m_state = State::Sub;
        } else {
            m_sub.clear();
            m_state = State::Oversized;
        }
        return;
    case State::Oversized:
        if (byte == iac)
            m_state = State::OversizedIac;
        return;
    case State::OversizedIac:
        // A doubled IAC goes back to skipping, so FF FF F0 inside the value does not pass for its
        // end.
        m_state = byte == se ? State::Data : State::Oversized;
        return;
    }
}

QByteArray encode(QByteArrayView bytes, bool binary)
{
    QByteArray wire;
    wire.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        wire += c;
        // Outside binary mode a CR without an LF after it in this buffer gets a NUL: 41 0D goes
        // out as 41 0D 00, and 0D 0A stays as it is.
        if (quint8(c) == iac)
            wire += c;
        else if (c == '\r' && !binary && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            wire += '\0';
    }
    return wire;
}

QByteArray command(quint8 verb, quint8 option)
{
    const char bytes[] = {char(iac), char(verb), char(option)};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray subnegotiation(quint8 option, QByteArrayView body)
{
    QByteArray bytes;
    bytes += char(iac);
    bytes += char(sb);
    bytes += char(option);
    // Encoded as binary, so a value byte of 13 gains no NUL, while 255 is still doubled.
    bytes += encode(body, true);
    bytes += char(iac);
    bytes += char(se);
    return bytes;
}

} // namespace telnet
