// The record of each exchange as the port layer keeps it: exact bytes, reply
// timing, the cut flags, failures; and the bounded transcript of records.
#include "fixture.h"
#include "transcript.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Reply = SimulatedDevice::Reply;

// Lets a Reply travel in a test table, whose cells are QVariants. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(SimulatedDevice::Reply)

namespace {

// The record handed on by one exchange, which must hand on exactly one.
ExchangeRecord recordOf(SerialPort &port, const QString &command, std::optional<PortError> *error = nullptr)
{
    // The spy sees just what is emitted after it was made, so it comes before the exchange.
    QSignalSpy records(&port.recorder(), &ExchangeRecorder::exchanged);
    const auto failure = failureOf(port, 1, command);
    // A caller that passes `error` expects a failure and judges it itself. For the others a failed
    // exchange fails the test.
    if (error)
        *error = failure;
    else if (failure)
        QTest::qFail(failure->what(), __FILE__, __LINE__);
    // qFail() marks the test as failed but does not leave the function, so an empty record is
    // returned instead of reading a first one that may not exist.
    if (records.size() != 1) {
        QTest::qFail("not one record for the exchange", __FILE__, __LINE__);
        return {};
    }
    // The first signal's first argument.
    return records.at(0).at(0).value<ExchangeRecord>();
}

// The alphabet over and over: bytes(28) is a to z and then "ab". A piece that is missing or out of
// place shifts the letters, unless by a multiple of 26.
QByteArray bytes(int size)
{
    QByteArray filled(size, 'x');
    for (int i = 0; i < size; ++i)
        filled[i] = char('a' + i % 26);
    return filled;
}

} // namespace

// Devices and ports are made anew inside each test, so no record or held byte passes from one to
// the next.
class ExchangeRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void queryIsTimedFromTheWrite();
    void commandHasNoReply();
    void failedExchangeSaysHow_data();
    void failedExchangeSaysHow();
    void cutReply_data();
    void cutReply();
    void fileWritesEveryByteSoItCanBeReadBack_data();
    void fileWritesEveryByteSoItCanBeReadBack();
    void fileAndScreenAgreeWhichBytesStandForThemselves();
    void numbersFollowTheOperatorsLocale_data();
    void numbersFollowTheOperatorsLocale();
    void boundKeepsTheNewest_data();
    void boundKeepsTheNewest();
};

void ExchangeRecordTest::queryIsTimedFromTheWrite()
{
    SimulatedDevice device;
    // Paced at 9600 bit/s, beginning 20 ms after the command arrived, and in two
    // parts 30 ms apart, so that a busy machine cannot take it all in one read.
    device.setResponder(
        [](const QByteArray &) { return Reply("12.").after(20ms).pacedAt9600().thenTail("5\r\n", 30ms); });
    SerialPort port(lineOf(device));

    // Taken before the exchange: with the time after it, it brackets when the record says it
    // started.
    const QDateTime before = QDateTime::currentDateTime();
    const ExchangeRecord record = recordOf(port, QStringLiteral("Q:TEMP"));

    QVERIFY(record.started >= before && record.started <= QDateTime::currentDateTime());
    QCOMPARE(record.portNumber, 1);
    QCOMPARE(record.device.target, device.path());
    QCOMPARE(record.sent, QByteArray("Q:TEMP\r\n"));
    QCOMPARE(record.received, QByteArray("12.5\r\n"));
    QVERIFY(record.query);
    // These times are optional values and have to be present before they are read below.
    QVERIFY(record.firstArrival && record.lastArrival && record.read);
    // Less a little: the write is timed once it returns, and a busy machine may
    // run the device's thread before that.
    QVERIFY2(*record.firstArrival >= 15ms, qPrintable(QString::number(record.firstArrival->count())));
    // Strictly less, which the 30 ms between the two parts make certain.
    QVERIFY(*record.firstArrival < *record.lastArrival);
    QVERIFY(*record.lastArrival <= *record.read);
    // The reply is complete some 50 ms after the command, yet the read comes at 100 ms or later:
    // it waits out a pause and does not end at the line feed.
    QVERIFY(*record.read >= 100ms);
    QVERIFY(!record.cut());
    QVERIFY(record.failure.isEmpty());
    // The recorder also keeps the record it handed on, and the two have to agree.
    QCOMPARE(port.recorder().last().received, record.received);
    // Kept by the thousand: each no larger than its bytes, whatever the read allotted.
    QVERIFY2(record.received.capacity() < 2 * record.received.size(),
             qPrintable(QString::number(record.received.capacity())));
    // For the 8 bytes of "Q:TEMP\r\n" that means room for fewer than 16.
    QVERIFY(record.sent.capacity() < 2 * record.sent.size());
}

void ExchangeRecordTest::commandHasNoReply()
{
    SimulatedDevice device;
    device.setResponder(echoOk); // answers, but a command's answer is never read
    SerialPort port(lineOf(device));

    const ExchangeRecord record = recordOf(port, QStringLiteral("MOVE 10"));

    QCOMPARE(record.sent, QByteArray("MOVE 10\r\n"));
    QVERIFY(!record.query);
    QVERIFY(record.received.isEmpty());
    // Unset and not zero: zero would say that a reply had arrived at once.
    QVERIFY(!record.firstArrival && !record.lastArrival && !record.read);
    QVERIFY(!record.cut());
}

void ExchangeRecordTest::failedExchangeSaysHow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("notSent");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QStringList>("entry");  // lines of the transcript's entry
    QTest::addColumn<QStringList>("fields"); // fields of the script's line
    // Refused before there were any bytes, so both byte columns are empty and the entry shows the
    // command as typed. The script's line gives the euro sign by its code point.
    QTest::newRow("refused: outside Latin-1")
        << QStringLiteral("Q:\u20AC") << Reply() << false << QByteArray() << QByteArray() << QByteArray()
        << QStringList{"  Not sent: Q:\u20AC"} << QStringList{"not sent Q:<U+20AC>"};
    // The beginning of the text is enough to recognise the entry.
    QTest::newRow("refused: too long")
        << QString(600, QLatin1Char('m')) << Reply() << false << QByteArray() << QByteArray() << QByteArray()
        << QStringList{"  Not sent: mmm"} << QStringList{"not sent mmm"};
    // "Q:1" with CR LF makes 5 bytes, and 4 of a reply came. The expected text stops after "4
    // bytes", since times that vary follow it.
    QTest::newRow("line lost after part of the reply")
        << QStringLiteral("Q:1") << Reply("part").after(10ms).thenVanish(20ms) << false
        << QByteArray("Q:1\r\n") << QByteArray() << QByteArray("part")
        << QStringList{"  Sent:     Q:1\u27E80D\u27E9\u27E80A\u27E9  (5 bytes)", "  Received: part  (4 bytes"}
        << QStringList{"sent Q:1<0D><0A>", "received part"};
    // Nothing left the port: written to it, but not sent.
    QTest::newRow("line held: CTS off")
        << QStringLiteral("SET 1") << Reply() << true << QByteArray() << QByteArray("SET 1\r\n")
        << QByteArray() << QStringList{"  Not sent: SET 1\u27E80D\u27E9\u27E80A\u27E9  (7 bytes)"}
        << QStringList{"not sent SET 1<0D><0A>"};
}

void ExchangeRecordTest::failedExchangeSaysHow()
{
    QFETCH(QString, command);
    QFETCH(Reply, reply);
    QFETCH(bool, held);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, notSent);
    QFETCH(QByteArray, received);
    QFETCH(QStringList, entry);
    QFETCH(QStringList, fields);
    SimulatedDevice device;
    device.setResponder([reply](const QByteArray &) { return reply; });
    // Held back before the port is made, so that not a byte gets out.
    if (held)
        device.holdBack();
    SerialPort port(lineOf(device));

    std::optional<PortError> error;
    const ExchangeRecord record = recordOf(port, command, &error);

    // Comes before the first use of *error, which would be undefined if the exchange had worked.
    QVERIFY(error);
    QCOMPARE(record.command, command);
    QCOMPARE(record.sent, sent);
    QCOMPARE(record.notSent, notSent);
    QCOMPARE(record.received, received);
    // The record holds the error in two forms, the full sentence and the bare reason.
    QCOMPARE(record.failure, error->sentence());
    QCOMPARE(record.failureReason, error->reason());
    // Times are kept for a reply cut off by a failure as well.
    if (!received.isEmpty())
        QVERIFY(record.firstArrival && record.lastArrival);
    const QString text = transcriptEntry(record, ByteStyle::Screen);
    QVERIFY2(text.contains(error->sentence()), qPrintable(text));
    // Only what left is told as sent.
    QCOMPARE(text.contains(QStringLiteral("  Sent:")), !sent.isEmpty());
    // The line feed in front ties the text to the start of a line in the entry.
    for (const QString &line : entry)
        QVERIFY2(text.contains(QLatin1Char('\n') + line), qPrintable(text));
    // Drops the line's own ending, so that it does not stick to the last of the tab-separated
    // fields.
    const QStringList script = transcriptLine(record).chopped(1).split(QLatin1Char('\t'));
    // Anchored at the start, or "not sent" would count as sent.
    QCOMPARE(script.filter(QRegularExpression(QStringLiteral("^sent "))).isEmpty(), sent.isEmpty());
    for (const QString &field : fields) {
        // Compared by their beginning, because a field may go on after the bytes.
        QVERIFY2(
            std::any_of(script.begin(), script.end(), [&](const QString &f) { return f.startsWith(field); }),
            qPrintable(script.join(QLatin1Char('|'))));
    }
}

void ExchangeRecordTest::cutReply_data()
{
    QTest::addColumn<Reply>("reply");
    // -1 where the number depends on timing.
    QTest::addColumn<int>("receivedSize");
    QTest::addColumn<bool>("bufferCut");
    QTest::addColumn<bool>("stillArriving");
    QTest::addColumn<int>("held"); // at the close; -1: whatever came after the read
    // Exactly full is not cut: that takes a byte beyond.
    QTest::newRow("1024 bytes: fills the buffer, nothing beyond")
        << Reply(bytes(1024)) << 1024 << false << false << 0;
    QTest::newRow("1025 bytes: one beyond the buffer") << Reply(bytes(1025)) << 1024 << true << false << 1;
    // 5000 less the 1024 read leaves 3976 held.
    QTest::newRow("5000 bytes") << Reply(bytes(5000)) << 1024 << true << false << 3976;
    // About 96 bytes fit into the pause at 9600 bit/s.
    QTest::newRow("paced through the end of the pause")
        << Reply(bytes(200)).after(40ms).pacedAt9600() << -1 << false << true << -1;
    // 20 bytes take about 21 ms at ten bits each. Begun at 10 ms, they are in by about 31 ms, long
    // before the read.
    QTest::newRow("paced, ended well before the pause")
        << Reply(bytes(20)).after(10ms).pacedAt9600() << 20 << false << false << 0;
}

void ExchangeRecordTest::cutReply()
{
    QFETCH(Reply, reply);
    QFETCH(int, receivedSize);
    QFETCH(bool, bufferCut);
    QFETCH(bool, stillArriving);
    QFETCH(int, held);
    // "Still arriving" needs a byte in the last 2 ms before the read, and a busy
    // machine can hold the device's thread off for longer: such a reply gets
    // three tries.
    ExchangeRecord record;
    // The count goes down after each pass: starting from 3 gives at most three passes, from 1
    // exactly one. A pass that shows the expected flag ends the loop.
    int tries = stillArriving ? 3 : 1;
    do {
        // A new device and port for each try, so that bytes left from the one before cannot enter
        // the next reply.
        SimulatedDevice device;
        device.setResponder([reply](const QByteArray &) { return reply; });
        SerialPort port(lineOf(device));
        record = recordOf(port, QStringLiteral("Q:DUMP"));
    } while (--tries > 0 && record.stillArriving != stillArriving);

    // What was read is the beginning of what the device sent, with nothing lost or mixed up in it.
    QVERIFY(reply.bytes.startsWith(record.received));
    // Where the size is open, it still has to be some of the reply and less than the whole.
    if (receivedSize >= 0)
        QCOMPARE(record.received.size(), receivedSize);
    else
        QVERIFY(record.received.size() > 0 && record.received.size() < reply.bytes.size());
    QCOMPARE(record.bufferCut(), bufferCut);
    QCOMPARE(record.stillArriving, stillArriving);
    if (held >= 0)
        QCOMPARE(record.heldAtClose, held);
    const QString entry = transcriptEntry(record, ByteStyle::Screen);
    // The entry mentions a cut exactly when one of the two flags is set, and cutReason() is empty
    // otherwise.
    QCOMPARE(entry.contains(QStringLiteral("Cut:")), bufferCut || stillArriving);
    QCOMPARE(cutReason(record).isEmpty(), !(bufferCut || stillArriving));
}

void ExchangeRecordTest::numbersFollowTheOperatorsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("bytes");  // the reply's count on screen
    QTest::addColumn<QString>("timing"); // how a time looks on screen
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "1.024 bytes"
                            << "after \\d+,\\d ms";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "1,024 bytes"
                             << "after \\d+\\.\\d ms";
}

// On screen as the operator writes numbers; in a file and a script's line as
// on every machine.
void ExchangeRecordTest::numbersFollowTheOperatorsLocale()
{
    QFETCH(QLocale, locale);
    // Hides the function bytes() in this test, which is why the responder below calls it as
    // ::bytes.
    QFETCH(QString, bytes);
    QFETCH(QString, timing);
    SimulatedDevice device;
    device.setResponder([](const QByteArray &) { return Reply(::bytes(5000)); });
    SerialPort port(lineOf(device));
    const ExchangeRecord record = recordOf(port, QStringLiteral("Q:DUMP"));
    // Set after the exchange, as the record itself holds plain numbers and is turned into text
    // further down.
    QLocale::setDefault(locale);
    // Runs on an early return from a failed check too. The tests after this one format numbers
    // with the default locale and would otherwise get this row's.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });

    const QString screen = transcriptEntry(record, ByteStyle::Screen);
    // Entry and script line are checked as one text, as the same rule holds for both.
    const QString file = transcriptEntry(record, ByteStyle::File) + transcriptLine(record);

    // The bracket in front keeps "1.024 bytes" from being found inside a longer number.
    QVERIFY2(screen.contains(QStringLiteral("(%1, first ").arg(bytes)), qPrintable(screen));
    QVERIFY2(screen.contains(QRegularExpression(timing)), qPrintable(screen));
    QVERIFY2(screen.contains(QStringLiteral("held %1 bytes more").arg(locale.toString(3976))),
             qPrintable(screen));
    QVERIFY2(outcomeSummary(record).startsWith(bytes), qPrintable(outcomeSummary(record)));
    QVERIFY2(file.contains(QStringLiteral("(1024 bytes, first ")), qPrintable(file));
    QVERIFY2(file.contains(QRegularExpression(QStringLiteral("after \\d+\\.\\d ms"))), qPrintable(file));
    // Not implied by the check before it: one time could be written with a point and another with
    // a comma.
    QVERIFY2(!file.contains(QRegularExpression(QStringLiteral("after \\d+,\\d ms"))), qPrintable(file));
    QVERIFY2(file.contains(QStringLiteral("held 3976 bytes more")), qPrintable(file));
}

void ExchangeRecordTest::fileWritesEveryByteSoItCanBeReadBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("written");
    QTest::newRow("text") << QByteArray("T=25.0 C~") << "T=25.0 C~";
    // The length is given because the text would otherwise end at the NUL. The literal's bytes are
    // A, CR, LF and NUL.
    QTest::newRow("CR LF and NUL") << QByteArray("A\r\n\0", 4) << "A<0D><0A><00>";
    // "<0D>" typed as four characters becomes "<3C>0D>", so it cannot be taken for a carriage
    // return. The ">" needs no code, as it means nothing without a "<" before it.
    QTest::newRow("'<' opens a code, so it is one") << QByteArray("<0D>") << "<3C>0D>";
    QTest::newRow("DEL and the C1 controls") << QByteArray("\x7f\x80\x9f") << "<7F><80><9F>";
    QTest::newRow("no-break space and soft hyphen, which draw nothing of their own")
        << QByteArray("\xa0\xad") << "<A0><AD>";
    // Includes both ends of the range, A1 and FF.
    QTest::newRow("Latin-1 letters and signs")
        << QByteArray("\xa1\xb0\xe9\xff") << QStringLiteral("\u00A1\u00B0\u00E9\u00FF");
}

void ExchangeRecordTest::fileWritesEveryByteSoItCanBeReadBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, written);
    QCOMPARE(visibleBytes(bytes, ByteStyle::File), written);
}

// A byte the reply box shows by its code is written by its code in a file too,
// and a byte shown as itself as itself, '<' alone aside.
void ExchangeRecordTest::fileAndScreenAgreeWhichBytesStandForThemselves()
{
    // An int, since a byte-sized counter could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        const QByteArray byte(1, char(c));
        // QChar(c) is the Latin-1 character of that byte, so equality means that it is written as
        // itself.
        const bool onScreen = visibleBytes(byte, ByteStyle::Screen) == QString(QChar(c));
        const bool inFile = visibleBytes(byte, ByteStyle::File) == QString(QChar(c));
        QVERIFY2(inFile == (onScreen && c != '<'), qPrintable(QStringLiteral("byte %1").arg(c, 2, 16)));
    }
}

void ExchangeRecordTest::boundKeepsTheNewest_data()
{
    QTest::addColumn<int>("replySize");
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("byBytes"); // the byte bound, not the count, drops them
    // Exactly at the bound, so nothing may be dropped yet.
    QTest::newRow("as many short exchanges as it keeps") << 2 << int(Transcript::defaultCountBound) << false;
    QTest::newRow("three short exchanges more: the count drops three")
        << 2 << int(Transcript::defaultCountBound) + 3 << false;
    // The replies alone come to 5,120,000 bytes, more than the 4 MiB, or 4,194,304, that are kept.
    QTest::newRow("5000 of 1024-byte replies: their bytes drop the oldest") << 1024 << 5000 << true;
}

void ExchangeRecordTest::boundKeepsTheNewest()
{
    QFETCH(int, replySize);
    QFETCH(int, added);
    QFETCH(bool, byBytes);
    Transcript transcript;
    // Makes a record without a port. The number in the command tells later which ones were kept.
    const auto numbered = [replySize](int n) {
        ExchangeRecord record;
        record.command = QStringLiteral("Q:%1").arg(n);
        record.sent = record.command.toLatin1() + "\r\n";
        record.query = true;
        record.received = bytes(replySize);
        return record;
    };
    // Numbered from 1, so with n dropped the oldest one kept is number n + 1.
    for (int n = 1; n <= added; ++n)
        transcript.add(numbered(n));

    const auto kept = qsizetype(transcript.records().size());
    // Each exchange added is either kept or counted as dropped.
    QCOMPARE(kept + transcript.dropped(), added);
    QVERIFY(transcript.bytes() <= Transcript::defaultByteBound);
    QVERIFY(kept <= Transcript::defaultCountBound);
    // Dropped no more than the bounds ask: one more would not have fitted.
    if (transcript.dropped() > 0) {
        // The transcript is filled to the count bound exactly when the count did the dropping.
        QCOMPARE(kept == Transcript::defaultCountBound, !byBytes);
        // The records of this row have replies of one size, so the last one's footprint serves for
        // one more. Adding it would pass the byte bound.
        if (byBytes)
            QVERIFY(transcript.bytes() + Transcript::footprint(numbered(added))
                    > Transcript::defaultByteBound);
    }
    // With three over the bound, Q:1 to Q:3 are gone and Q:4 is the oldest.
    QCOMPARE(transcript.records().front().command, QStringLiteral("Q:%1").arg(transcript.dropped() + 1));
    QCOMPARE(transcript.records().back().command, QStringLiteral("Q:%1").arg(added));
    const QString text = transcript.text(ByteStyle::Screen);
    if (transcript.dropped() == 0) {
        QVERIFY(transcript.droppedNote().isEmpty());
        QVERIFY(!text.contains(QStringLiteral("dropped")));
        // The note checked below exists only where something was dropped.
        return;
    }
    // The counts are written in the default locale, as on screen, with its separators for
    // thousands.
    const QString note =
        QStringLiteral("%1 older exchanges were dropped: the transcript keeps the last %2, "
                       "and no more than 4 MiB of them.\n\n")
            .arg(QLocale().toString(transcript.dropped()), QLocale().toString(Transcript::defaultCountBound));
    QVERIFY2(text.startsWith(note), qPrintable(text.left(200)));
    // The code for CR after the number ends it: without that, "Q:3" would also be found in "Q:30".
    QVERIFY(!text.contains(QStringLiteral("Q:%1\u27E80D\u27E9").arg(transcript.dropped())));
    QVERIFY(text.contains(QStringLiteral("Q:%1\u27E80D\u27E9").arg(transcript.dropped() + 1)));
}

// Ports and records need no window, so a core application is enough.
QTEST_GUILESS_MAIN(ExchangeRecordTest)
#include "tst_exchangerecord.moc"
