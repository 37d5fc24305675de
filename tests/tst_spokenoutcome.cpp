// What a screen reader says of each finished exchange: the reply in a form
// worth hearing, that a command went out, nothing for a failure.
#include "portprofile.h"
#include "spokenoutcome.h"

#include <QTest>

namespace {

// Only `received` differs from row to row; the failure stays at its default, so these records
// count as exchanges that went well.
ExchangeRecord query(const QByteArray &received)
{
    ExchangeRecord record;
    record.command = QStringLiteral("Q:TEMP");
    record.sent = "Q:TEMP\r\n";
    record.query = true;
    record.received = received;
    return record;
}

// `query` is left at its default and nothing is received: the outcome can then only be told from
// the command.
ExchangeRecord command(const QString &text)
{
    ExchangeRecord record;
    record.command = text;
    record.sent = text.toLatin1() + "\r\n";
    return record;
}

// A text of `sentences` sentences of about 60 characters each.
QByteArray sentences(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "Sentence " + QByteArray::number(i) + " of the device's long help text, in plain words. ";
    // trimmed() takes the space behind the last full stop. With a count of 5 that is 5 × 59 = 295
    // bytes, 294 once trimmed and 296 with the line end, the number the long text's row expects.
    return text.trimmed() + "\r\n";
}

} // namespace

// outcome() runs once for each row of outcome_data(). The cut reply stands apart, since its
// expected text is put together from cutReason().
class SpokenOutcomeTest : public QObject
{
    Q_OBJECT

private slots:
    void outcome_data();
    void outcome();
    void cutReplySaysSo();
};

void SpokenOutcomeTest::outcome_data()
{
    QTest::addColumn<ExchangeRecord>("record");
    QTest::addColumn<QString>("spoken");

    QTest::newRow("reply, its line end unsaid") << query("23.4 C\r\n") << QStringLiteral("23.4 C");
    QTest::newRow("reply without a line end") << query("OK") << QStringLiteral("OK");
    QTest::newRow("reply of two lines, a pause between")
        << query("POS 0\r\nHOME\r\n") << QStringLiteral("POS 0, HOME");
    // The break at the start and the one at the end are silent; the one after ESC gives a single
    // comma.
    QTest::newRow("line breaks around codes, one pause each")
        << query("\r\nA\x1b\r\nB\r\n") << QStringLiteral("A ESC, B");
    QTest::newRow("control codes by name")
        << query("\x1b[2J\x02OK\x03\x7f\r\n") << QStringLiteral("ESC [2J STX OK ETX DEL");
    // The length is given because the NUL would otherwise end the literal after "A\rB".
    QTest::newRow("a lone CR and a NUL by name")
        << query(QByteArray("A\rB\0C", 5)) << QStringLiteral("A CR B NUL C");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xa0000"
    // would be one escape.
    QTest::newRow("no-break space and soft hyphen as hex") << query("1\xa0"
                                                                    "000\xad"
                                                                    "x\r\n")
                                                           << QStringLiteral("1 hex A0 000 hex AD x");
    QTest::newRow("Latin-1 letters as themselves") << query("Grad \xb0"
                                                            "C \xe4\r\n")
                                                   << QStringLiteral("Grad °C ä");
    QTest::newRow("mostly binary, as hex") << query(QByteArray("\x01\x02\xff\x80"
                                                               "A",
                                                               5))
                                           << QStringLiteral("5 bytes of binary data: 01 02 FF 80 41");
    // The count is of the whole reply, 40, though only 16 bytes are spoken.
    QTest::newRow("long binary, its first 16 bytes")
        << query(QByteArray(40, '\x05'))
        << QStringLiteral("40 bytes of binary data: 05 05 05 05 05 05 05 05 05 05 05 05 05 05 05 05 …");
    QTest::newRow("long text, cut after its second sentence")
        << query(sentences(5))
        << QStringLiteral(
               "Sentence 1 of the device's long help text, in plain words. Sentence 2 of the device's "
               "long help text, in plain words. … 296 bytes in all.");
    // Four words of 50 letters, each with a space, make 204 bytes. Three of them, 152 characters,
    // are spoken; the fourth would bring it to 203.
    QTest::newRow("long text of one sentence, cut at a word")
        << query(QByteArray(50, 'w').append(' ').repeated(4))
        << QStringLiteral("%1 %1 %1 … 204 bytes in all.").arg(QString(50, u'w'));
    QTest::newRow("no reply") << query({}) << QStringLiteral("No reply: the device sent nothing.");
    QTest::newRow("a command, as typed")
        << command(QStringLiteral("MOVE 10")) << QStringLiteral("Sent: MOVE 10");
    QTest::newRow("a command with a code in it") << command(QStringLiteral("A\x1b"
                                                                           "B"))
                                                 << QStringLiteral("Sent: A ESC B");
    // What went out is not empty: `sent` still holds CR LF.
    QTest::newRow("an empty command") << command(QString()) << QStringLiteral("Sent an empty line.");
    ExchangeRecord refused = command(QStringLiteral("A€"));
    // command() has filled `sent`, but a refused command sends nothing.
    refused.sent.clear();
    refused.failure = QStringLiteral("The command holds the character \"€\"");
    QTest::newRow("a failure: its dialog speaks") << refused << QString();
}

void SpokenOutcomeTest::outcome()
{
    QFETCH(ExchangeRecord, record);
    QFETCH(QString, spoken);
    QCOMPARE(spokenOutcome(record), spoken);
}

void SpokenOutcomeTest::cutReplySaysSo()
{
    // No line end, as the rest of the reply had not come yet when it was read.
    ExchangeRecord record = query("12.5");
    record.stillArriving = true;
    QCOMPARE(spokenOutcome(record), QStringLiteral("12.5 ") + cutReason(record));
}

// A QCoreApplication is enough: the test compares strings and makes no widget, so it needs no
// display.
QTEST_GUILESS_MAIN(SpokenOutcomeTest)
#include "tst_spokenoutcome.moc"
