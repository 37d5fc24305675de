// The parts of a watch that need no window: the number a reply holds, the
// steady beat, and the log of repeats with its CSV.
#include "beat.h"
#include "replyvalue.h"
#include "watchlog.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Builds the record of one finished query without a device. Fields not set here keep the defaults
// of ExchangeRecord, so a test that needs another one, such as heldAtClose, sets it on the
// returned copy.
ExchangeRecord repeat(const QDateTime &at, const QByteArray &reply, const QString &failure = {})
{
    ExchangeRecord record;
    record.started = at;
    record.command = QStringLiteral("Q:TEMP");
    record.query = true;
    record.received = reply;
    record.failure = failure;
    return record;
}

// A CSV file as RFC 4180 has it: records of fields, quoted where need be.
QList<QStringList> readCsv(const QString &text)
{
    // A record is stored only when its CR LF is met, so text whose last line lacks that ending
    // yields one record fewer, and the size check in csvReadsBackAsWritten fails. A lone CR or LF
    // outside quotes is kept as part of the field.
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tried before the closing one: in "a""b" the third quote
            // would otherwise end the field early. The ++i skips the second of the pair, which
            // leaves a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            // The line end closes two things, the field in hand and then the record. The ++i steps
            // over the LF.
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

// The bytes a reply field was written from: each "<0D>" back to its byte.
QByteArray bytesOf(const QString &field)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // For "<0D>" the two characters after '<' give 0x0D, or 13. Adding 3 leaves i on '>', and
        // the loop's own ++i moves past it. Each '<' is taken as the start of such a code, so a
        // '<' that was in the reply must itself have been written as one.
        if (field.at(i) == QLatin1Char('<')) {
            bytes += char(field.mid(i + 1, 2).toUInt(nullptr, 16));
            i += 3;
        } else {
            bytes += char(field.at(i).toLatin1());
        }
    }
    return bytes;
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. Beat, WatchLog and the spies are built inside
// the tests, so no state passes from one to the next.
class WatchParts : public QObject
{
    Q_OBJECT

private slots:
    void replyValueFindsTheNumberThatStandsAsAWord_data();
    void replyValueFindsTheNumberThatStandsAsAWord();
    void beatKeepsEachRepeatInItsSlot_data();
    void beatKeepsEachRepeatInItsSlot();
    void beatHoldsADueRepeatWhileBusyAndSkipsTheMissed();
    void beatStopsAtOnce();
    void rowSaysWhyItHasNoValue_data();
    void rowSaysWhyItHasNoValue();
    void logKeepsTheNewestAndCountsTheUnanswered();
    void csvReadsBackAsWritten();
};

// Replies as devices send them, and what their number is.
void WatchParts::replyValueFindsTheNumberThatStandsAsAWord_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("found");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");

    // The columns are declared as int, and QTest wants the streamed type to match the column, so
    // the enumerators are turned into int first.
    const int number = ReplyValue::Number;
    const int none = ReplyValue::NoNumber;
    const int outOfRange = ReplyValue::OutOfRange;
    QTest::newRow("thermometer: decimals and unit") << "23.4 C\r\n" << number << 23.4 << "C";
    QTest::newRow("a name with a number before the value") << "THERMO-1 22.5 C\r\n" << number << 22.5 << "C";
    QTest::newRow("drive: sign and exponent after '='") << "POS=-1.5E-3\r\n" << number << -1.5e-3 << "";
    QTest::newRow("a plus sign after ':'") << "T:+7 C\r\n" << number << 7.0 << "C";
    QTest::newRow("multimeter: exponent, no unit") << "+1.234567E+01\r\n" << number << 12.34567 << "";
    QTest::newRow("a unit joined to the number") << "12.5mm/s\r\n" << number << 12.5 << "mm/s";
    QTest::newRow("a channel's name holds no value") << "CH2 4.5 A\r\n" << number << 4.5 << "A";
    QTest::newRow("fields apart by ';'") << "TEMP=22.50;HUM=40.1\r\n" << number << 22.5 << "";
    QTest::newRow("a field before a comma") << "ID:7,OK\r\n" << number << 7.0 << "";
    QTest::newRow("percent") << "RH 45.2 %\r\n" << number << 45.2 << "%";
    // The literal is split because a hex escape takes in every hex digit that follows: "\xB0C"
    // would be read as one escape, not as the degree sign and a C.
    QTest::newRow("Latin-1 degree sign") << QString::fromLatin1("21 \xB0"
                                                                "C\r\n")
                                         << number << 21.0
                                         << QString::fromLatin1("\xB0"
                                                                "C");
    QTest::newRow("in brackets") << "(3.3 V)" << number << 3.3 << "V";
    QTest::newRow("a leading point") << "T .5 K" << number << 0.5 << "K";
    QTest::newRow("too large to plot, still a number") << "1.79e308 V\r\n" << number << 1.79e308 << "V";
    QTest::newRow("beyond a double") << "1e999\r\n" << outOfRange << 0.0 << "";
    QTest::newRow("beyond a double, negative") << "-2E400 V\r\n" << outOfRange << 0.0 << "";
    QTest::newRow("a version in a name") << "THERMO-1 v1.0\r\n" << none << 0.0 << "";
    // Compare "ID:7,OK" above, where the comma ends the field and 7 counts. Here digits stand on
    // both sides of it, and neither 3 nor 5 may be reported.
    QTest::newRow("a decimal comma is no number") << "3,5 bar\r\n" << none << 0.0 << "";
    QTest::newRow("a version number") << "FW 1.2.3\r\n" << none << 0.0 << "";
    QTest::newRow("an address") << "192.168.0.10\r\n" << none << 0.0 << "";
    QTest::newRow("a time of day") << "12:34:56\r\n" << none << 0.0 << "";
    QTest::newRow("a date") << "2027-01-02\r\n" << none << 0.0 << "";
    QTest::newRow("an error") << "ERR unknown query\r\n" << none << 0.0 << "";
    QTest::newRow("empty") << "" << none << 0.0 << "";
}

void WatchParts::replyValueFindsTheNumberThatStandsAsAWord()
{
    QFETCH(QString, reply);
    QFETCH(int, found);
    QFETCH(double, value);
    QFETCH(QString, unit);
    const ReplyValue read = replyValue(reply);
    QCOMPARE(int(read.found), found);
    // Without a number there is nothing more to compare: the 0.0 and "" in those rows only fill
    // their columns.
    if (found != ReplyValue::Number)
        return;
    QCOMPARE(read.value, value);
    QCOMPARE(read.unit, unit);
}

// Each repeat starts within its own slot, counted from a clock read before
// the beat started, however long the repeats before it took: a schedule
// rebased on a late start drifts out of its slots, and missed repeats made
// up in a burst start after theirs.
void WatchParts::beatKeepsEachRepeatInItsSlot_data()
{
    QTest::addColumn<int>("overrunPercent");
    QTest::addColumn<bool>("busy");

    // The percentage is of the 100 ms interval. At 133 each repeat lasts 133 ms, so the sixth
    // starts no sooner than 5 * 133 = 665 ms after the first. To be in its own slot it must then
    // be number 6 or higher. At 250 the same sum gives 1250 ms and number 12.
    QTest::newRow("repeats within their slots") << 0 << false;
    QTest::newRow("each repeat overruns the next slot by a third") << 133 << false;
    QTest::newRow("each repeat busy across two slots and a half") << 250 << true;
}

void WatchParts::beatKeepsEachRepeatInItsSlot()
{
    QFETCH(int, overrunPercent);
    QFETCH(bool, busy);
    constexpr auto interval = 100ms;
    Beat beat;
    QList<qint64> repeats;
    QStringList outOfSlot;
    // Read before start(), so the beat's own slots can only lie at or after the ones measured from
    // here, and a repeat on time is never taken for an early one.
    const auto before = Beat::Clock::now();
    connect(&beat, &Beat::due, this, [&](qint64 n, Beat::Clock::duration late) {
        const auto now = Beat::Clock::now();
        // Repeat 3, for example, must start from 300 ms up to, but not including, 400 ms. Misses
        // are gathered and checked after the run, because a failed QVERIFY in the lambda would
        // only return from the lambda.
        if (now < before + n * interval || now >= before + (n + 1) * interval || late < 0ns)
            outOfSlot << QString::number(n);
        repeats << n;
        // With 0 percent the end is already reached, and the handler returns without a real pause.
        const auto end = now + interval * overrunPercent / 100;
        if (busy) {
            // As an exchange holds it: events go on, the beat waits.
            beat.setBusy(true);
            // The event loop runs again inside this handler, so without setBusy(true) a due repeat
            // could be emitted here, nested in the one still going on.
            while (Beat::Clock::now() < end)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            beat.setBusy(false);
        } else {
            std::this_thread::sleep_until(end); // the event loop held up
        }
    });
    beat.start(interval);
    QTRY_VERIFY_WITH_TIMEOUT(repeats.size() >= 6, 10000);
    beat.stop();
    QVERIFY2(outOfSlot.isEmpty(), qPrintable(outOfSlot.join(QLatin1String(", "))));
    // Strictly rising numbers mean that no slot is served twice and none is served after a later
    // one.
    for (qsizetype i = 1; i < repeats.size(); ++i)
        QVERIFY(repeats.at(i) > repeats.at(i - 1));
    if (overrunPercent == 0)
        QCOMPARE(repeats.mid(0, 6), (QList<qint64>{0, 1, 2, 3, 4, 5}));
    else
        QVERIFY(repeats.at(5) > 5); // slots were skipped, not made up
}

// The operator's send holds the beat over several slots: the latest due
// repeat runs when it is done, once, and the next keeps its place.
void WatchParts::beatHoldsADueRepeatWhileBusyAndSkipsTheMissed()
{
    Beat beat;
    QSignalSpy due(&beat, &Beat::due);
    // Set before start(), so that repeat 0 is held back as well.
    beat.setBusy(true);
    beat.start(100ms);
    // Waits until 320 ms into the schedule while events are handled. Repeats 0 to 3 have all come
    // due by then, and a beat that ignored the hold would have shown up in the spy.
    QTRY_VERIFY_WITH_TIMEOUT(Beat::Clock::now() > beat.dueAt(3) + 20ms, 5000);
    QCoreApplication::processEvents();
    QCOMPARE(due.size(), 0);
    const auto freed = Beat::Clock::now();
    beat.setBusy(false);
    QVERIFY(due.wait(5000));
    // Repeats 0 to 2 are dropped and 3 is the one delivered. takeFirst() also empties the spy for
    // the next wait.
    QCOMPARE(due.takeFirst().at(0).toLongLong(), 3);
    if (Beat::Clock::now() >= beat.dueAt(4) || freed >= beat.dueAt(4))
        QSKIP("the machine was too slow to tell a held repeat from the next");
    QVERIFY(due.wait(5000));
    QCOMPARE(due.takeFirst().at(0).toLongLong(), 4);
    QVERIFY(Beat::Clock::now() >= beat.dueAt(4));
}

void WatchParts::beatStopsAtOnce()
{
    Beat beat;
    QSignalSpy due(&beat, &Beat::due);
    beat.start(50ms);
    QVERIFY(due.wait(5000));
    beat.setBusy(true);
    QTRY_VERIFY_WITH_TIMEOUT(Beat::Clock::now() > beat.dueAt(1) + 10ms, 5000);
    // stop() has to come before the release: the other way round, the held repeat 1 would still
    // belong to a running beat and could go out.
    beat.stop();
    beat.setBusy(false); // the repeat held back is dropped with the watch
    // Runs past the times of repeats 2 and 3, so that a timer left alive would be noticed. This
    // relies on dueAt() still answering from the old schedule after stop().
    QTRY_VERIFY_WITH_TIMEOUT(Beat::Clock::now() > beat.dueAt(3), 5000);
    QCoreApplication::processEvents();
    // The one signal is repeat 0, which the spy has kept since the first wait.
    QCOMPARE(due.size(), 1);
    QVERIFY(!beat.running());
}

// Each row without a value says why, from what its exchange did.
void WatchParts::rowSaysWhyItHasNoValue_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("heldAtClose");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("reading");
    QTest::addColumn<QString>("why");

    QTest::newRow("a number") << QByteArray("22.5 C\r\n") << qint64(0) << "" << int(WatchRow::Value) << "";
    QTest::newRow("a reply without a number")
        << QByteArray("ERR busy\r\n") << qint64(0) << "" << int(WatchRow::NoNumber) << "no number";
    QTest::newRow("a number beyond a double")
        << QByteArray("1e999\r\n") << qint64(0) << "" << int(WatchRow::OutOfRange) << "out of range";
    QTest::newRow("nothing within the pause")
        << QByteArray() << qint64(0) << "" << int(WatchRow::Silent) << "no reply";
    // Nothing was received in this row either. Only the 8 bytes held at the close set it apart
    // from the silent one.
    QTest::newRow("bytes there at the close")
        << QByteArray() << qint64(8) << "" << int(WatchRow::CameLate) << "late reply";
    // The reading text stays empty here because the failure message already gives the cause.
    QTest::newRow("a failure tells its own")
        << QByteArray() << qint64(0) << "The device went away." << int(WatchRow::Failed) << "";
}

void WatchParts::rowSaysWhyItHasNoValue()
{
    QFETCH(QByteArray, reply);
    QFETCH(qint64, heldAtClose);
    QFETCH(QString, failure);
    QFETCH(int, reading);
    QFETCH(QString, why);
    ExchangeRecord record = repeat(QDateTime::currentDateTime(), reply, failure);
    record.heldAtClose = heldAtClose;
    WatchLog log;
    const WatchRow &row = log.add(record);
    QCOMPARE(int(row.reading), reading);
    // A value is present for the reading Value and for no other, so code that uses the optional
    // need not look at the reading too.
    QCOMPARE(row.value.has_value(), reading == WatchRow::Value);
    QCOMPARE(readingText(row.reading), why);
    QCOMPARE(readingReason(row.reading).isEmpty(), why.isEmpty());
}

void WatchParts::logKeepsTheNewestAndCountsTheUnanswered()
{
    // Room for three rows. The fourth add below pushes out the 20.0 C row, which leaves the one
    // from start + 1 s at the front.
    WatchLog log(3);
    const QDateTime start = QDateTime::currentDateTime();
    log.add(repeat(start, "20.0 C\r\n"));
    log.add(repeat(start.addSecs(1), ""));
    QCOMPARE(log.unanswered(), 1);
    log.add(repeat(start.addSecs(2), "", QStringLiteral("The device went away.")));
    // A failed exchange adds to the count just as a silent one does, and the next reply of
    // whatever kind sets it back to 0.
    QCOMPARE(log.unanswered(), 2);
    const WatchRow &noNumber = log.add(repeat(start.addSecs(3), "ERR busy\r\n"));
    QVERIFY(!noNumber.value);
    QCOMPARE(log.unanswered(), 0); // an answer, if one without a number
    QCOMPARE(log.rows().size(), size_t(3));
    QCOMPARE(log.rows().front().time, start.addSecs(1));
    QVERIFY(!log.rows()[1].value); // a failure is a gap
}

// What a spreadsheet reads back is what the repeats were: the time to the
// millisecond, the value to its last digit, the reply byte for byte (commas,
// quotes and line ends included), and the failure.
void WatchParts::csvReadsBackAsWritten()
{
    WatchLog log;
    // The array holds a zero byte, at which a plain C string would end, so its length is passed as
    // sizeof minus 1, without the closing terminator. It also holds a '<', the character that
    // opens a byte code in the reply field.
    static constexpr char oddBytes[] = "0.1000000000000000055511151231257827 V<\x00\xFF";
    // The steps of 1001 ms change the millisecond part from row to row (.123, .124, .125), so a
    // time cut to whole seconds, or one repeated, does not compare equal.
    const QDateTime start = QDateTime(QDate(2026, 12, 25), QTime(21, 3, 5, 123));
    const QList<ExchangeRecord> repeats{
        repeat(start, "23.4 C\r\n"),
        repeat(start.addMSecs(1001), "POS=-1.5E-3,\"ok\"\r\n"),
        repeat(start.addMSecs(2002), QByteArray(oddBytes, sizeof oddBytes - 1)),
        repeat(start.addMSecs(3003), "", QStringLiteral("Serial port 1 (/dev/ttyS0) went away, \"gone\".")),
        // A comma alone, a quote alone, and line ends alone must each be quoted.
        repeat(start.addMSecs(4004), "3,5 bar\r\n"),
        repeat(start.addMSecs(5005), "Q\"1"),
        repeat(start.addMSecs(6006), "", QStringLiteral("Serial port 1 went away, then came back")),
        repeat(start.addMSecs(7007), "a\nb"),
    };
    for (const ExchangeRecord &record : repeats)
        log.add(record);

    const QList<QStringList> read = readCsv(log.csv());
    // One record more than the repeats, for the header line. That is why record i + 1 is set
    // against repeat i below.
    QCOMPARE(read.size(), repeats.size() + 1);
    QCOMPARE(read.first(), (QStringList{"time", "value", "unit", "reply", "failure"}));
    for (qsizetype i = 0; i < repeats.size(); ++i) {
        const QStringList &fields = read.at(i + 1);
        QCOMPARE(fields.size(), 5);
        const WatchRow &row = log.rows()[size_t(i)];
        QCOMPARE(QDateTime::fromString(fields.at(0), Qt::ISODateWithMs), row.time);
        // The comparison above is not enough: a time without an offset would be read as local time
        // and still match. The pattern requires three decimals and then an offset or Z.
        QVERIFY2(fields.at(0).contains(QRegularExpression(QStringLiteral(R"(\.\d{3}([+-]\d\d:\d\d|Z)$)"))),
                 qPrintable(fields.at(0)));
        if (row.value) {
            bool ok = false;
            QCOMPARE(fields.at(1).toDouble(&ok), *row.value);
            QVERIFY(ok);
        } else {
            // A row without a value leaves the field empty, so that it can't be mistaken for a
            // reading of 0.
            QCOMPARE(fields.at(1), QString());
        }
        QCOMPARE(fields.at(2), row.unit);
        QCOMPARE(bytesOf(fields.at(3)), repeats.at(i).received);
        QCOMPARE(fields.at(4), repeats.at(i).failure);
    }
}

// Starts a QCoreApplication, which supplies the event loop that Beat and the spies' waits need,
// without asking for a display.
QTEST_GUILESS_MAIN(WatchParts)
#include "tst_watchparts.moc"
