// The Telnet reader and writer: segments in, data and events out.
#include "telnet.h"

#include <QTest>

using telnet::Event;
using Events = std::vector<Event>;

// Feeds byte sequences to telnet::Reader and telnet::encode and compares the results with tables
// written out by hand. On the reading side each row gives segments, the mode, and the data and
// events that must come out; one Reader takes all the segments of a row in order, so whatever it
// holds back at the end of one must carry into the next. On the writing side each row gives plain
// bytes and their wire form. The type registered here lets a list of events be a column of such a
// table.
Q_DECLARE_METATYPE(Events)

namespace {

// Takes ints so that values above 127 can be written plainly. Each is narrowed to one char, and a
// 0 is appended as a byte like any other.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out += char(v);
    return out;
}

constexpr int IAC = 255;
constexpr int SB = 250;
constexpr int SE = 240;
constexpr int WILL = 251;
constexpr int DO = 253;

// The body expected here is what is left between the option and the closing IAC SE, with doubled
// IACs already made single.
Event sub(quint8 option, const QByteArray &body)
{
    return {Event::Type::Subnegotiation, option, body};
}

} // namespace

// Qt Test calls the slot ending in _data first, then runs the slot of the same name once for each
// row it made.
class TelnetTest : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void oversizedSubnegotiationIsDropped();
    void encode_data();
    void encode();
};

void TelnetTest::read_data()
{
    QTest::addColumn<QList<QByteArray>>("segments");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Events>("events");
    // Ten bytes, cut at various places by the rows below. The value 0x2580 is 9600, high byte
    // first.
    const QByteArray baudAnswer = bytes({IAC, SB, 44, 101, 0, 0, 0x25, 0x80, IAC, SE});
    const Events baud{sub(44, bytes({101, 0, 0, 0x25, 0x80}))};

    QTest::newRow("data alone") << QList<QByteArray>{"12.5\r\n"} << true << QByteArray("12.5\r\n")
                                << Events{};
    QTest::newRow("IAC IAC is one 0xFF")
        << QList<QByteArray>{bytes({'a', IAC, IAC, 'b'})} << true << bytes({'a', 0xFF, 'b'}) << Events{};
    QTest::newRow("IAC IAC split across segments") << QList<QByteArray>{bytes({'a', IAC}), bytes({IAC, 'b'})}
                                                   << true << bytes({'a', 0xFF, 'b'}) << Events{};
    // mid(1) leaves out the leading IAC, which the first segment has already brought.
    QTest::newRow("a command split after its IAC")
        << QList<QByteArray>{bytes({IAC}), baudAnswer.mid(1)} << true << QByteArray() << baud;
    // The first six bytes end after the value's two zeros; 0x25 and 0x80 come with the second
    // segment.
    QTest::newRow("a subnegotiation split in its value")
        << QList<QByteArray>{baudAnswer.left(6), baudAnswer.mid(6)} << true << QByteArray() << baud;
    QTest::newRow("a subnegotiation split between IAC and SE")
        << QList<QByteArray>{baudAnswer.chopped(1), baudAnswer.right(1)} << true << QByteArray() << baud;
    // Here too one IAC ends a segment and another starts the next, yet no 0xFF may come out: SB
    // follows the second IAC, so the first one is dropped and the answer is read whole.
    QTest::newRow("lone IAC at a segment's end, then an answer")
        << QList<QByteArray>{bytes({'x', IAC}), baudAnswer} << true << QByteArray("x") << baud;
    QTest::newRow("IAC IAC inside SB is one 0xFF of the value")
        << QList<QByteArray>{bytes({IAC, SB, 44, 101, 0, 0, IAC, IAC, 0, IAC, SE})} << true << QByteArray()
        << Events{sub(44, bytes({101, 0, 0, 0xFF, 0}))};
    QTest::newRow("IAC and a data byte keeps the byte")
        << QList<QByteArray>{bytes({'a', IAC, 'b', 'c'})} << true << QByteArray("abc") << Events{};
    QTest::newRow("NOP and GA carry nothing")
        << QList<QByteArray>{bytes({'a', IAC, 241, IAC, 249, 'b'})} << true << QByteArray("ab") << Events{};
    QTest::newRow("repeated DO, each told")
        << QList<QByteArray>{bytes({IAC, DO, 44, IAC, DO, 44, IAC, WILL, 0})} << true << QByteArray()
        << Events{{Event::Type::Do, 44, {}}, {Event::Type::Do, 44, {}}, {Event::Type::Will, 0, {}}};
    // With no IAC SE the reader is still inside the subnegotiation, so "more" is neither data nor
    // an event.
    QTest::newRow("SB without SE holds back the data after it")
        << QList<QByteArray>{bytes({'a', IAC, SB, 44, 107, 0x10}), QByteArray("more")} << true
        << QByteArray("a") << Events{};
    // The length is given because a QByteArray made from a literal alone would end at the NUL.
    QTest::newRow("text mode: CR NUL is CR")
        << QList<QByteArray>{QByteArray("a\r\0b\r\n", 6)} << false << QByteArray("a\rb\r\n") << Events{};
    QTest::newRow("text mode: CR NUL split across segments")
        << QList<QByteArray>{QByteArray("a\r"), QByteArray("\0b", 2)} << false << QByteArray("a\rb")
        << Events{};
    QTest::newRow("text mode: a NUL alone stays")
        << QList<QByteArray>{QByteArray("a\0b", 3)} << false << QByteArray("a\0b", 3) << Events{};
    QTest::newRow("binary: CR NUL stays")
        << QList<QByteArray>{QByteArray("a\r\0b", 4)} << true << QByteArray("a\r\0b", 4) << Events{};
}

void TelnetTest::read()
{
    QFETCH(QList<QByteArray>, segments);
    QFETCH(bool, binary);
    QFETCH(QByteArray, data);
    QFETCH(Events, events);
    // One reader for the whole row: a new one for each segment would lose a half-read command or a
    // CR waiting for its NUL.
    telnet::Reader reader;
    reader.setBinary(binary);
    QByteArray gotData;
    Events gotEvents;
    for (const QByteArray &segment : segments) {
        telnet::Parsed parsed = reader.read(segment);
        gotData += parsed.data;
        gotEvents.insert(gotEvents.end(), parsed.events.begin(), parsed.events.end());
    }
    QCOMPARE(gotData, data);
    // The sizes are compared first, since the loop below indexes both lists by the expected count.
    QCOMPARE(gotEvents.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        QCOMPARE(int(gotEvents[i].type), int(events[i].type));
        QCOMPARE(gotEvents[i].option, events[i].option);
        QCOMPARE(gotEvents[i].body, events[i].body);
    }
}

void TelnetTest::oversizedSubnegotiationIsDropped()
{
    // Past the limit the body goes whole; what follows its end is read again.
    telnet::Reader reader;
    reader.setBinary(true);
    QByteArray sent = bytes({IAC, SB, 44, 101});
    sent += QByteArray(10 * telnet::subnegotiationLimit, 'x');
    // The doubled IAC belongs to the oversized body and must not end it. Only IAC SE does, after
    // which "ok" is data and the short subnegotiation is reported as usual.
    sent += bytes({IAC, IAC, IAC, SE, 'o', 'k', IAC, SB, 44, 105, 3, IAC, SE});
    const telnet::Parsed parsed = reader.read(sent);
    QCOMPARE(parsed.data, QByteArray("ok"));
    QCOMPARE(parsed.events.size(), std::size_t(1));
    QCOMPARE(parsed.events[0].body, bytes({105, 3}));

    // The longest body kept is the limit.
    const QByteArray longest(telnet::subnegotiationLimit, 'v');
    const telnet::Parsed kept = reader.read(bytes({IAC, SB, 44}) + longest + bytes({IAC, SE}));
    QCOMPARE(kept.events.size(), std::size_t(1));
    QCOMPARE(kept.events[0].body, longest);
    // One byte more than the body just kept, read by the same reader, so the limit itself is the
    // last size accepted.
    const telnet::Parsed dropped = reader.read(bytes({IAC, SB, 44}) + longest + "v" + bytes({IAC, SE}));
    QCOMPARE(dropped.events.size(), std::size_t(0));
}

void TelnetTest::encode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("wire");
    // Binary mode adds nothing after the CR; only the 0xFF grows to two bytes.
    QTest::newRow("binary: IAC doubled")
        << bytes({'a', 0xFF, '\r', 'b'}) << true << bytes({'a', 0xFF, 0xFF, '\r', 'b'});
    QTest::newRow("text mode: CR LF as it is")
        << QByteArray("MOVE 10\r\n") << false << QByteArray("MOVE 10\r\n");
    // The second CR is the last byte given, and it gets its NUL too: the encoder does not wait to
    // see whether an LF follows.
    QTest::newRow("text mode: a bare CR as CR NUL")
        << QByteArray("a\rb\r") << false << QByteArray("a\r\0b\r\0", 6);
    QTest::newRow("text mode: IAC doubled too")
        << bytes({0xFF, '\r', '\n'}) << false << bytes({0xFF, 0xFF, '\r', '\n'});
}

void TelnetTest::encode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, binary);
    QFETCH(QByteArray, wire);
    QCOMPARE(telnet::encode(bytes, binary), wire);
}

QTEST_APPLESS_MAIN(TelnetTest)
#include "tst_telnet.moc"
