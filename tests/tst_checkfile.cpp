// A check file read, its expectations held against replies, and a session
// written as a check: each rule of the file in a table of cases.
#include "checkfile.h"
#include "checkwriter.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives back the step only when the text makes exactly one. For none or several the result is a
// default CheckStep, whose empty command the caller must test for. Mistakes go to the test log
// first, so a table row with a typing error shows why it gave no step.
CheckStep onlyStep(const QByteArray &text)
{
    const CheckFile file = CheckFile::parse(text);
    if (!file.errors.empty())
        qWarning() << file.errorReport(QStringLiteral("file"));
    return file.steps.size() == 1 ? file.steps.front() : CheckStep{};
}

} // namespace

// Each test is a pair of slots: Qt Test calls the one ending in _data to fill a table, then runs
// its partner once for each row. The names must match, or the partner runs without its columns.
// The class is declared in a .cpp file, so its moc output is included at the end.
class CheckFileTest : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void mistakesAreToldWhereTheyStand_data();
    void mistakesAreToldWhereTheyStand();
    void everyMistakeIsTold();
    void replies_data();
    void replies();
    void writtenStepExpectsTheReplyItWasWrittenFrom_data();
    void writtenStepExpectsTheReplyItWasWrittenFrom();
    void fileThatCannotBeRead_data();
    void fileThatCannotBeRead();
};

// The notation column is what the parsed expectation writes back, not the text as it was typed, so
// it shows how blanks are normalised. An empty notation means that the step expects nothing in
// particular.
void CheckFileTest::steps_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("notation");
    QTest::addColumn<QString>("description");
    QTest::newRow("a bare command, no expectation") << QByteArray("SET") << "SET"
                                                    << ""
                                                    << "";
    // Blanks inside the quotes belong to the command, the leading and trailing ones too. Outside
    // them they only separate the parts.
    QTest::newRow("a quoted command keeps its blanks") << QByteArray("\" SET 25 \" -- setpoint") << " SET 25 "
                                                       << ""
                                                       << "setpoint";
    QTest::newRow("a doubled quote is one quote") << QByteArray(R"("SAY ""HI""")") << R"(SAY "HI")"
                                                  << ""
                                                  << "";
    QTest::newRow("the empty command") << QByteArray(R"("")") << ""
                                       << ""
                                       << "";
    // The bytes E2 9F A8 and E2 9F A9 are the brackets ⟨ and ⟩ in UTF-8. The literals are split
    // because a C++ hex escape takes every hex digit that follows: unsplit, \xA8 would swallow the
    // 1B after it.
    QTest::newRow("codes in a command stand for their characters") << QByteArray("\xE2\x9F\xA8"
                                                                                 "1B\xE2\x9F\xA9"
                                                                                 "X")
                                                                   << "\x1BX"
                                                                   << ""
                                                                   << "";
    QTest::newRow("a lower-case code too") << QByteArray("\xE2\x9F\xA8"
                                                         "1b\xE2\x9F\xA9"
                                                         "X")
                                           << "\x1BX"
                                           << ""
                                           << "";
    // Two bytes in the file, C3 A9, become the single character U+00E9 in the command.
    QTest::newRow("a Latin-1 letter in UTF-8") << QByteArray("N\xC3\xA9") << "N\u00E9"
                                               << ""
                                               << "";
    // Unlike a command, the notation shows CR and LF as codes again, so an expectation with line
    // ends still fits on one line.
    QTest::newRow("an exact reply with its line end as codes")
        << QByteArray("I: = \"THERMO-1 v1.0\xE2\x9F\xA8"
                      "0D\xE2\x9F\xA9\xE2\x9F\xA8"
                      "0A\xE2\x9F\xA9\" -- its name")
        << "I:"
        << "= \"THERMO-1 v1.0⟨0D⟩⟨0A⟩\""
        << "its name";
    QTest::newRow("a pattern") << QByteArray(R"(Q:POS ~ "POS -?\d+.*")") << "Q:POS"
                               << R"(~ "POS -?\d+.*")"
                               << "";
    QTest::newRow("a number and its unit") << QByteArray("Q:SET = 25.0 C") << "Q:SET"
                                           << "= 25.0 C"
                                           << "";
    QTest::newRow("a range and its unit, description after it")
        << QByteArray("Q:TEMP = 20 .. 30 C -- settles") << "Q:TEMP"
        << "= 20 .. 30 C"
        << "settles";
    // The dots right after -10 must be read as the range, not as a decimal point, and the minus
    // after them as the sign of -2.
    QTest::newRow("a range written close, negative ends, no unit") << QByteArray("Q:POS = -10..-2") << "Q:POS"
                                                                   << "= -10 .. -2"
                                                                   << "";
    QTest::newRow("a unit that is a symbol") << QByteArray("Q:RH = 40 .. 60 %") << "Q:RH"
                                             << "= 40 .. 60 %"
                                             << "";
    QTest::newRow("blanks and tabs before and between")
        << QByteArray(" \t Q:TEMP\t=\t20 .. 30   C  ") << "Q:TEMP"
        << "= 20 .. 30 C"
        << "";
    QTest::newRow("a query with no expectation") << QByteArray("?: -- its list") << "?:"
                                                 << ""
                                                 << "its list";
    // The text brings its own line end, so steps() leaves a blank line behind it. Neither the CR
    // nor the mark may end up in the command or the number.
    QTest::newRow("a CR before the line end, a byte order mark first")
        << QByteArray("\xEF\xBB\xBFQ:SET = 25\r\n") << "Q:SET"
        << "= 25"
        << "";
    // A # opens a comment only as the first thing on a line, blanks aside.
    QTest::newRow("a hash inside a command is the command's")
        << QByteArray("\"*SAV #1\" -- keep it") << "*SAV #1"
        << ""
        << "keep it";
}

void CheckFileTest::steps()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, command);
    QFETCH(QString, notation);
    QFETCH(QString, description);
    const CheckFile file = CheckFile::parse("# a comment\n\n" + text + "\n   # another\n");
    // Compared as text and before the steps, so that a failure prints the parser's own message.
    QCOMPARE(file.errorReport(QStringLiteral("file")), QString());
    // QCOMPARE leaves the function when it fails, so front() below is never reached with an empty
    // list.
    QCOMPARE(file.steps.size(), size_t(1));
    const CheckStep &step = file.steps.front();
    QCOMPARE(step.line, 3);
    QCOMPARE(step.command, command);
    QCOMPARE(step.expected.notation(), notation);
    QCOMPARE(step.description, description);
}

// Columns count from 1. In Q:A = "OK the Q is column 1, the equals sign 5 and the opening quote 7,
// so an unclosed quote is told at 7. The reason column holds only a part of the message.
void CheckFileTest::mistakesAreToldWhereTheyStand_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an unclosed quote, at the quote")
        << QByteArray("Q:A = \"OK") << 7 << "this double quote is never closed";
    QTest::newRow("an unclosed command")
        << QByteArray("\"SET 25") << 1 << "this double quote is never closed";
    // The mistake is told at the equals sign, column 5, not at the command: SET alone would be a
    // valid step.
    QTest::newRow("an expectation of a command that is no query")
        << QByteArray("SET = \"OK\"") << 5 << "\"SET\" is not a query";
    QTest::newRow("a query prefix in the wrong case is no query")
        << QByteArray("q:TEMP = 20") << 8 << "is not a query";
    QTest::newRow("after = neither a text nor a number")
        << QByteArray("Q:A = OK") << 7 << "after = comes a reply in double quotes";
    QTest::newRow("a pattern without quotes") << QByteArray("Q:A ~ OK.*") << 7 << "after ~ comes a pattern";
    // The pattern's first character is column 8, after the quote at 7. Its closing brace is five
    // characters further on, at column 13, where the expression is found to be invalid.
    QTest::newRow("a pattern that does not compile, at its fault")
        << QByteArray("Q:A ~ \"A{2,1}B\"") << 13 << "this is no regular expression";
    // The pattern OK( fills columns 8 to 10. What is missing would have come next, so the mistake
    // is told at the closing quote, column 11.
    QTest::newRow("a pattern cut short, at its end")
        << QByteArray("Q:A ~ \"OK(\"") << 11 << "this is no regular expression: missing closing parenthesis";
    QTest::newRow("a range upside down, at its high end")
        << QByteArray("Q:T = 30 .. 20 C") << 13 << "the range's high end 20 is below its low end 30";
    QTest::newRow("a range without its high end") << QByteArray("Q:T = 20 .. C") << 13 << "after .. comes";
    QTest::newRow("something after the expectation")
        << QByteArray("Q:T = \"A\" B") << 11 << "expected -- or the end of the line, not \"B\"";
    // Only the first character of the unexpected text is quoted in the message, here the t at
    // column 9.
    QTest::newRow("a description without its dashes")
        << QByteArray("\"SET 1\" the setpoint") << 9 << "expected =, ~, -- or the end of the line, not \"t\"";
    QTest::newRow("a command with a blank, unquoted")
        << QByteArray("SET 1") << 5
        << "after the command \"SET\"; a command with a blank in it goes in double quotes";
    // The code is well formed and the quotes are closed. It is the decoded command that cannot be
    // sent, so the column is where the command starts, not where the code stands.
    QTest::newRow("a command with a line break code")
        << QByteArray("\"A\xE2\x9F\xA8"
                      "0D\xE2\x9F\xA9"
                      "B\"")
        << 1 << "this command cannot be sent: the command holds CR";
    // The quoted text at column 4 could not follow a command either, but only one mistake is told
    // for the line: the command's own, at column 1.
    QTest::newRow("a command outside Latin-1, counted in characters")
        << QByteArray("\xE2\x82\xAC\xE2\x82\xAC \"\xE2\x82\xAC\"") << 1 << "U+20AC is outside Latin-1";
    // The emoji is four bytes in UTF-8 and two units in a QString, yet counts as one column: quote
    // 7, emoji 8, quote 9, blank 10, x 11. A plain QString position would give 12.
    QTest::newRow("a column after a wide character counts it once")
        << QByteArray("Q:A = \"\xF0\x9F\x98\x80\" x") << 11 << "expected -- or the end";
    QTest::newRow("a command too long for the transmit buffer")
        << QByteArray(2000, 'A') << 1 << "this command cannot be sent";
    QTest::newRow("bytes that are not UTF-8, at the first of them")
        << QByteArray("Q:A = \"\xFF\"") << 8 << "this is not UTF-8 text";
    // C3 announces a second byte, but the line end comes instead. The column is that of the
    // unfinished character.
    QTest::newRow("UTF-8 cut at the line's end") << QByteArray("Q:A\xC3") << 4 << "this is not UTF-8 text";
}

void CheckFileTest::mistakesAreToldWhereTheyStand()
{
    QFETCH(QByteArray, text);
    QFETCH(int, column);
    QFETCH(QString, reason);
    const CheckFile file = CheckFile::parse("I:\n" + text + "\nI:\n");
    QCOMPARE(file.errors.size(), size_t(1));
    QCOMPARE(file.errors.front().line, 2);
    QCOMPARE(file.errors.front().column, column);
    // On failure this prints the whole reason, since a failed contains() would show nothing of it.
    QVERIFY2(file.errors.front().reason.contains(reason), qPrintable(file.errors.front().reason));
}

void CheckFileTest::everyMistakeIsTold()
{
    const CheckFile file = CheckFile::parse("Q:A = \"x\n"
                                            "I:\n"
                                            "SET ~ \"x\"\n");
    QCOMPARE(file.errorReport(QStringLiteral("dev.check")),
             QStringLiteral("dev.check:1:7: this double quote is never closed\n"
                            "dev.check:3:5: \"SET\" is not a query (?:, I: or Q:), so no reply is read "
                            "and none can be expected\n"));
}

// A reply is a QString with one character for each byte received. An empty mismatch means that the
// step accepts the reply; otherwise the column holds the whole message, compared exactly. Bytes
// are numbered from 1.
void CheckFileTest::replies_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("mismatch");
    // Exact replies, byte for byte.
    QTest::newRow("exact: the same") << QByteArray("Q:A = \"OK⟨0D⟩⟨0A⟩\"") << "OK\r\n"
                                     << "";
    // The first two bytes agree. Byte 3 is the CR that the reply lacks, so a reply that is too
    // short is told at the place where it stops.
    QTest::newRow("exact: a line end missing") << QByteArray("Q:A = \"OK⟨0D⟩⟨0A⟩\"") << "OK"
                                               << "the reply differs from byte 3 on";
    QTest::newRow("exact: CR LF for LF alone") << QByteArray("Q:A = \"OK⟨0A⟩\"") << "OK\r\n"
                                               << "the reply differs from byte 3 on";
    // The length 3 is needed: without it the conversion would stop at the NUL and give just "A".
    QTest::newRow("exact: a NUL is a byte like any other")
        << QByteArray("Q:A = \"A⟨00⟩B\"") << QString::fromLatin1("A\0B", 3) << "";
    QTest::newRow("exact: a NBSP is not a space") << QByteArray("Q:A = \"A B\"") << "A\u00A0B"
                                                  << "the reply differs from byte 2 on";
    QTest::newRow("exact: case counts") << QByteArray("Q:A = \"ok\"") << "OK"
                                        << "the reply differs from byte 1 on";
    QTest::newRow("exact: an empty reply expected") << QByteArray("Q:A = \"\"") << ""
                                                    << "";
    // Silence has a message of its own instead of a difference at byte 1. The row above shows that
    // it is accepted where an empty reply is expected.
    QTest::newRow("exact: silence where a reply was expected") << QByteArray("Q:A = \"OK\"") << ""
                                                               << "the device sent nothing";
    // Patterns: the whole reply, line ends included.
    QTest::newRow("pattern: matches the whole") << QByteArray("Q:A ~ \"POS -?\\d+⟨0D⟩⟨0A⟩\"") << "POS -12\r\n"
                                                << "";
    QTest::newRow("pattern: a part is not enough") << QByteArray("Q:A ~ \"POS \\d+\"") << "POS 12\r\n"
                                                   << "the reply does not match the pattern";
    QTest::newRow("pattern: dot covers the line ends") << QByteArray("Q:A ~ \"POS.*\"") << "POS 1\r\nX\r\n"
                                                       << "";
    // Here the backslashes reach the regular expression, which reads \r and \n itself. The first
    // pattern row writes the same line end as codes.
    QTest::newRow("pattern: a regular expression's escapes for CR LF")
        << QByteArray("Q:A ~ \"OK\\r\\n\"") << "OK\r\n"
        << "";
    // A $ at the end of a regular expression also matches just before a final LF, so anchoring
    // with it would let this reply through.
    QTest::newRow("pattern: nothing after the whole, not even a LF")
        << QByteArray("Q:A ~ \"OK\"") << "OK\n"
        << "the reply does not match the pattern";
    QTest::newRow("pattern: alternatives are each the whole") << QByteArray("Q:A ~ \"OK|READY\"") << "NOT OK"
                                                              << "the reply does not match the pattern";
    // Numbers by the watch's rule.
    QTest::newRow("range: inside") << QByteArray("Q:T = 20 .. 30 C") << "23.45 C\r\n"
                                   << "";
    // Values are compared as numbers, not as text, so 20.00 equals 20. Both ends belong to the
    // range.
    QTest::newRow("range: at the low end") << QByteArray("Q:T = 20 .. 30 C") << "20.00 C\r\n"
                                           << "";
    QTest::newRow("range: at the high end") << QByteArray("Q:T = 20 .. 30 C") << "30 C\r\n"
                                            << "";
    QTest::newRow("range: above") << QByteArray("Q:T = 20 .. 30 C") << "30.01 C\r\n"
                                  << "30.01 is above 30";
    QTest::newRow("range: below") << QByteArray("Q:T = 20 .. 30 C") << "19.9 C\r\n"
                                  << "19.9 is below 20";
    QTest::newRow("range: another unit") << QByteArray("Q:T = 20 .. 30 C") << "25 F\r\n"
                                         << "the unit is F, not C";
    QTest::newRow("range: no unit where one is expected") << QByteArray("Q:T = 20 .. 30 C") << "25\r\n"
                                                          << "25 has no unit, C is expected";
    // An expectation without a unit does not look at the reply's unit, while one with a unit
    // refuses a bare number, as the row above shows.
    QTest::newRow("range: no unit given takes any") << QByteArray("Q:T = 20 .. 30") << "25 F\r\n"
                                                    << "";
    QTest::newRow("range: the first number, after a word") << QByteArray("Q:POS = -5 .. 5") << "POS -3\r\n"
                                                           << "";
    // The range is chosen to catch a wrong reading: if the end of THERMO-1 were taken for -1, it
    // would lie within -5 .. 0 and the step would accept the reply.
    QTest::newRow("range: a number inside a name is none") << QByteArray("Q:ID = -5 .. 0") << "THERMO-1\r\n"
                                                           << "the reply holds no number";
    // 1e999 is beyond what a double can hold. It gets its own message and is not told as being
    // above 1.
    QTest::newRow("range: a number too large") << QByteArray("Q:V = 0 .. 1") << "1e999 V\r\n"
                                               << "the reply's number is out of range";
    QTest::newRow("range: a number with an exponent") << QByteArray("Q:V = 1e-3 .. 2e-3") << "1.5E-3\r\n"
                                                      << "";
    QTest::newRow("range: no number in the reply") << QByteArray("Q:T = 20 .. 30 C") << "ERR\r\n"
                                                   << "the reply holds no number";
    QTest::newRow("range: silence") << QByteArray("Q:T = 20 .. 30 C") << ""
                                    << "the device sent nothing";
    QTest::newRow("number: written otherwise, the same value") << QByteArray("Q:S = 25 C") << "25.00 C\r\n"
                                                               << "";
    // Both numbers appear in the message as they were written, so 25.0 keeps its zero.
    QTest::newRow("number: another value") << QByteArray("Q:S = 25.0 C") << "25.5 C\r\n"
                                           << "25.5 is not 25.0";
    // No expectation: any reply.
    QTest::newRow("no expectation: any reply") << QByteArray("Q:A") << "whatever"
                                               << "";
}

void CheckFileTest::replies()
{
    QFETCH(QByteArray, step);
    QFETCH(QString, reply);
    QFETCH(QString, mismatch);
    const CheckStep parsed = onlyStep(step);
    // onlyStep() gives an empty command when the row's step did not parse. Without this check its
    // default expectation would be tested instead.
    QVERIFY(!parsed.command.isEmpty());
    // mismatch() gives no value when the reply is accepted, which is turned into the empty string
    // that the table uses for it.
    QCOMPARE(parsed.expected.mismatch(reply).value_or(QString()), mismatch);
}

// The line column is the exact text the writer must produce. For a command that is not a query,
// reply and otherReply stay empty and are not used.
void CheckFileTest::writtenStepExpectsTheReplyItWasWrittenFrom_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("otherReply"); // one the written step must refuse
    QTest::newRow("a text reply") << "I:"
                                  << "THERMO-1 v1.0\r\n"
                                  << "I: = \"THERMO-1 v1.0⟨0D⟩⟨0A⟩\""
                                  << "THERMO-1 v1.1\r\n";
    // The digits are copied, final zero included, rather than formatted anew from the value.
    QTest::newRow("a number and its unit, as the device wrote it") << "Q:TEMP"
                                                                   << "23.450 C\r\n"
                                                                   << "Q:TEMP = 23.450 C"
                                                                   << "23.46 C\r\n";
    QTest::newRow("a number without a unit") << "Q:POS"
                                             << "-12\r\n"
                                             << "Q:POS = -12"
                                             << "12\r\n";
    // A range would find the 12 after the word, but the writer makes a number only of a reply that
    // starts with one. As text, the step also holds the device to the word POS.
    QTest::newRow("a number after a word stays text") << "Q:POS"
                                                      << "POS 12\r\n"
                                                      << "Q:POS = \"POS 12⟨0D⟩⟨0A⟩\""
                                                      << "POS 13\r\n";
    // Written as the number 5, the step would no longer tell this reply from one with a single
    // line end, which it must refuse.
    QTest::newRow("a number with two line ends stays text") << "Q:A"
                                                            << "5\r\n\n"
                                                            << "Q:A = \"5⟨0D⟩⟨0A⟩⟨0A⟩\""
                                                            << "5\r\n";
    QTest::newRow("silence") << "Q:A"
                             << ""
                             << "Q:A = \"\""
                             << "x";
    // The quote is doubled, the control bytes become codes, and FF stays the letter ÿ. The lengths
    // are given because the text holds a NUL. The other reply lacks only the final CR.
    QTest::newRow("quotes and every kind of byte")
        << "Q:A" << QString::fromLatin1("\"\0\xff\x1b\r", 5) << "Q:A = \"\"\"⟨00⟩ÿ⟨1B⟩⟨0D⟩\""
        << QString::fromLatin1("\"\0\xff\x1b", 4);
    QTest::newRow("a command with a blank is quoted") << "Q:A B"
                                                      << "x"
                                                      << "\"Q:A B\" = \"x\""
                                                      << "y";
    // Unquoted, the line would be skipped as a comment and the step lost when the file is read
    // back.
    QTest::newRow("a command that reads as a comment is quoted") << "#Q"
                                                                 << ""
                                                                 << "\"#Q\""
                                                                 << "";
    QTest::newRow("a command that reads as a description is quoted") << "--"
                                                                     << ""
                                                                     << "\"--\""
                                                                     << "";
    QTest::newRow("the empty command") << ""
                                       << ""
                                       << "\"\""
                                       << "";
    // A code needs no quotes around it: the command is written bare and still reads back as ESC
    // and Q.
    QTest::newRow("a command with a code") << "\x1bQ"
                                           << ""
                                           << "⟨1B⟩Q"
                                           << "";
}

// A round trip: the command and its reply are written as a line, and that line is parsed again.
// The step must keep the command, accept the reply it came from and refuse a slightly different
// one, so that it is neither too strict nor too loose.
void CheckFileTest::writtenStepExpectsTheReplyItWasWrittenFrom()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    QFETCH(QString, line);
    QFETCH(QString, otherReply);
    const bool query = command.startsWith(QLatin1String("Q:")) || command.startsWith(QLatin1String("I:"));
    // No reply is passed for a command that is not a query, because the parser refuses an
    // expectation there.
    const QString written = checkLine(command, query ? std::optional(reply) : std::nullopt);
    QCOMPARE(written, line);
    const CheckFile file = CheckFile::parse(written.toUtf8());
    QCOMPARE(file.errorReport(QStringLiteral("file")), QString());
    QCOMPARE(file.steps.size(), size_t(1));
    QCOMPARE(file.steps.front().command, command);
    if (query) {
        // The optional itself is compared, so even an empty message would count as a refusal here.
        QCOMPARE(file.steps.front().expected.mismatch(reply), std::nullopt);
        QVERIFY(file.steps.front().expected.mismatch(otherReply).has_value());
    }
}

void CheckFileTest::fileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("report");
    // Empty content tells the test to create no file.
    QTest::newRow("no such file") << "missing.check" << QByteArray() << "No such file or directory";
    // The name "." leads to the temporary folder itself, which exists but cannot be read as a
    // file.
    QTest::newRow("a folder") << "." << QByteArray() << "directory";
    // One byte over the limit, and all of it a single comment, so nothing but the size can be the
    // reason for refusing it.
    QTest::newRow("too large") << "big.check" << QByteArray(CheckFile::maxBytes + 1, '#')
                               << "larger than 1 MiB, too large";
}

void CheckFileTest::fileThatCannotBeRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, report);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!content.isEmpty()) {
        // The file object lives only in this block. Leaving it closes the file and writes out what
        // is still buffered, before read() opens the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const CheckFile file = CheckFile::read(path);
    QVERIFY(file.steps.empty());
    const QString told = file.errorReport(path);
    // The report starts with the path and goes straight to the reason, without line and column,
    // since no place in the text is meant.
    QVERIFY2(told.startsWith(path + QLatin1String(": ")) && told.contains(report), qPrintable(told));
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(CheckFileTest)
#include "tst_checkfile.moc"
