/*
 * Turns the bytes of a check file into steps, or into a list of mistakes with their line and
 * column. read() limits and loads the file, parse() splits it into lines and decodes each as
 * UTF-8, and a LineParser made for one line moves m_at through its text: command, expectation,
 * description. The parsers append to one error list, so parsing goes on behind a faulty line and
 * one run reports the mistakes of several lines. Steps of good lines are kept beside the errors,
 * so a caller has to look at errors before it uses steps.
 */
#include "checkfile.h"

#include "encode.h"
#include "sendcomm.h"
#include "visibletext.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <optional>

namespace {

// Reads one line of a check file left to right. A mistake stops the line.
class LineParser
{
    // Gives tr() the context of CheckFile, so the parser's messages are translated together with
    // that struct's own.
    Q_DECLARE_TR_FUNCTIONS(CheckFile)

public:
    LineParser(const QString &text, int line, std::vector<CheckFileError> &errors)
        : m_text(text),
          m_line(line),
          m_errors(errors)
    {}

    // The line's step; nothing for a blank line, a comment or a mistake.
    std::optional<CheckStep> step()
    {
        // Nothing comes back both for a line without a step and for a mistake; what tells them
        // apart is the entry that fail() adds to m_errors.
        skipBlanks();
        if (atEnd() || peek() == u'#')
            return std::nullopt;
        CheckStep step;
        step.line = m_line;
        const qsizetype commandAt = m_at;
        const std::optional<QString> command = commandText();
        if (!command)
            return std::nullopt;
        step.command = *command;
        // Encoded here as a trial, for the refusal alone: the bytes are dropped, and the step
        // keeps the command as text.
        const std::variant<QByteArray, CommandRefusal> line = encode(*command);
        if (const auto *refusal = std::get_if<CommandRefusal>(&line))
            return fail(commandAt, tr("this command cannot be sent: %1").arg(refusal->reason));

        skipBlanks();
        if (!atEnd() && (peek() == u'=' || peek() == u'~')) {
            const qsizetype expectationAt = m_at;
            // runStep() compares replies of queries only, so an expectation behind another command
            // would never be looked at; it is refused here instead.
            if (!isQuery(step.command)) {
                return fail(expectationAt,
                            tr("%1 is not a query (?:, I: or Q:), so no reply is read "
                               "and none can be expected")
                                .arg(quoted(step.command)));
            }
            std::optional<Expectation> expected = expectation();
            if (!expected)
                return std::nullopt;
            step.expected = *expected;
            skipBlanks();
        }
        if (!atEnd()) {
            if (!m_text.mid(m_at).startsWith(QLatin1String("--"))) {
                // With an expectation already read, another = or ~ cannot follow, so the message
                // names just the two things that can.
                if (step.expected.kind != Expectation::Kind::Any)
                    return fail(m_at, tr("expected -- or the end of the line, not \"%1\"").arg(peek()));
                // The command had no quotes and ended at its first blank. In "SET 5 = 3" the
                // command is "SET" and the parser now stands on "5", hence the hint about quotes.
                if (m_text.at(commandAt) != u'"') {
                    return fail(m_at,
                                tr("expected =, ~, -- or the end of the line after the command %1; a "
                                   "command with a blank in it goes in double quotes")
                                    .arg(quoted(step.command)));
                }
                return fail(m_at, tr("expected =, ~, -- or the end of the line, not \"%1\"").arg(peek()));
            }
            step.description = m_text.mid(m_at + 2).trimmed();
        }
        return step;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Needs a character at m_at: callers ask atEnd() first.
    QChar peek() const { return m_text.at(m_at); }
    // Space and tab alone part the pieces of a line; a no-break space, for example, belongs to the
    // word it stands in.
    static bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek()))
            ++m_at;
    }

    // Returns nullopt so that a method yielding any kind of optional can record the mistake and
    // leave in one statement. `at` is an index into m_text: behind one emoji, which takes two
    // UTF-16 units, index 2 becomes column 2.
    std::nullopt_t fail(qsizetype at, const QString &reason)
    {
        // Columns as an editor counts them: characters, not UTF-16 units.
        const auto column = int(QStringView(m_text).left(at).toUcs4().size()) + 1;
        m_errors.push_back({m_line, column, reason});
        return std::nullopt;
    }

    // A text in double quotes, a double quote in it doubled, each code for
    // the character it stands for.
    std::optional<QString> quotedText()
    {
        // The caller has seen the quote at m_at. Its place is kept because an unclosed quote is
        // noticed only at the line's end, while the mistake is shown where it opens.
        const qsizetype opening = m_at++;
        QString text;
        while (!atEnd()) {
            const QChar c = m_text.at(m_at++);
            if (c != u'"') {
                // Of two quotes in a row the first is kept and the second skipped: "a""b" in the
                // file gives a"b. Codes are converted after that, on the finished text.
                text += c;
            } else if (!atEnd() && peek() == u'"') {
                text += c;
                ++m_at;
            } else {
                return visibletext::commandFrom(text);
            }
        }
        return fail(opening, tr("this double quote is never closed"));
    }

    // A command in double quotes, or without them up to the first blank.
    std::optional<QString> commandText()
    {
        if (peek() == u'"')
            return quotedText();
        // Only a blank ends the word, not a sign: "A=5" is one command, while "A =5" is the
        // command A and an expectation.
        const qsizetype from = m_at;
        while (!atEnd() && !isBlank(peek()))
            ++m_at;
        return visibletext::commandFrom(m_text.mid(from, m_at - from));
    }

    std::optional<Expectation> expectation()
    {
        // step() calls this with m_at on = or ~, so there is a character to take.
        const QChar sign = m_text.at(m_at++);
        skipBlanks();
        const qsizetype at = m_at;
        Expectation expected;
        if (sign == u'~') {
            if (atEnd() || peek() != u'"')
                return fail(at, tr("after ~ comes a pattern in double quotes"));
            const std::optional<QString> pattern = quotedText();
            if (!pattern)
                return std::nullopt;
            expected.kind = Expectation::Kind::Pattern;
            expected.text = *pattern;
            // The whole reply, line ends and all: a check holds for what was
            // sent, not for a part of it.
            expected.pattern = QRegularExpression(QRegularExpression::anchoredPattern(*pattern),
                                                  QRegularExpression::DotMatchesEverythingOption);
            if (!expected.pattern.isValid()) {
                // The offset counts in the anchored pattern, behind its "\\A(?:".
                const qsizetype offset = expected.pattern.patternErrorOffset() - 5;
                // `at` is the opening quote, so the pattern begins one further on. The offset is
                // clamped because an error such as an unclosed group can be reported behind the
                // pattern, in the text that anchoredPattern() appends.
                return fail(at + 1 + qBound(qsizetype(0), offset, pattern->size()),
                            tr("this is no regular expression: %1").arg(expected.pattern.errorString()));
            }
            return expected;
        }
        if (!atEnd() && peek() == u'"') {
            const std::optional<QString> reply = quotedText();
            if (!reply)
                return std::nullopt;
            expected.kind = Expectation::Kind::Exact;
            expected.text = *reply;
            return expected;
        }
        const std::optional<QString> low = number();
        if (!low)
            return fail(at,
                        tr("after = comes a reply in double quotes, a number, or a range such as "
                           "20 .. 30 C"));
        expected.kind = Expectation::Kind::Number;
        // A single number is a range whose ends are equal: "= 20" gives 20 for both, and the high
        // end is replaced if ".." follows.
        expected.lowText = *low;
        expected.highText = *low;
        skipBlanks();
        if (m_text.mid(m_at).startsWith(QLatin1String(".."))) {
            m_at += 2;
            skipBlanks();
            const qsizetype highAt = m_at;
            const std::optional<QString> high = number();
            if (!high)
                return fail(highAt, tr("after .. comes the range's high end, a number"));
            expected.highText = *high;
            // Compared as numbers, since as text "9" would come after "10". Equal ends are
            // allowed.
            if (high->toDouble() < low->toDouble()) {
                return fail(highAt, tr("the range's high end %1 is below its low end %2").arg(*high, *low));
            }
        }
        expected.low = expected.lowText.toDouble();
        expected.high = expected.highText.toDouble();
        skipBlanks();
        // The unit as the watch reads it: a word beginning with a letter or a symbol.
        static const QRegularExpression unit(QStringLiteral(R"([\p{L}\p{S}%]\S*)"));
        // The match must begin at m_at itself. A free search would run on into the description and
        // take "volts" as the unit in "= 20 -- volts"; anchored, it finds a dash, which is neither
        // letter nor symbol, and the unit stays empty. A unit runs to the next blank, so a
        // description needs one before its "--".
        const QRegularExpressionMatch word = unit.match(m_text, m_at, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
        if (word.hasMatch()) {
            expected.unit = word.captured();
            m_at = word.capturedEnd();
        }
        return expected;
    }

    // A number as devices write them: "-1.5", "20", ".5", "1E-3"; a point
    // has digits after it, so that "20..30" is a range.
    std::optional<QString> number()
    {
        // In "20..30" the first point has no digit behind it, so the match is "20" and
        // expectation() finds ".." next. No match leaves m_at alone and records nothing: the
        // caller knows which message fits.
        static const QRegularExpression pattern(
            QStringLiteral(R"([+-]?(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?)"));
        const QRegularExpressionMatch match = pattern.match(m_text, m_at, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            return std::nullopt;
        m_at = match.capturedEnd();
        return match.captured();
    }

    // A reference, not a copy: the text must outlive the parser, as it does in parse().
    const QString &m_text;
    qsizetype m_at = 0;
    int m_line;
    std::vector<CheckFileError> &m_errors;
};

} // namespace

CheckFile CheckFile::parse(const QByteArray &bytes)
{
    CheckFile file;
    // Empty input splits into one empty line, which is removed below, so an empty file gives
    // neither steps nor errors.
    QList<QByteArray> lines = bytes.split('\n');
    // A last line end ends the last line, it does not begin another.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray bytesOfLine = lines.at(i);
        const int lineNumber = int(i) + 1;
        if (i == 0 && bytesOfLine.startsWith("\xEF\xBB\xBF"))
            bytesOfLine.remove(0, 3);
        // Written on Windows: CR LF ends its lines.
        if (bytesOfLine.endsWith('\r'))
            bytesOfLine.chop(1);
        // Stateless: a sequence cut at the line's end is a mistake too.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder does its work when its result becomes a QString, so hasError() has an answer
        // only after this line.
        const QString text = decoder(bytesOfLine);
        if (decoder.hasError()) {
            // Bytes that are no UTF-8 decode to the replacement character; the characters before
            // the first one give the column.
            const auto column =
                int(QStringView(text).left(text.indexOf(QChar::ReplacementCharacter)).toUcs4().size());
            file.errors.push_back({lineNumber, column + 1, tr("this is not UTF-8 text")});
            continue;
        }
        if (std::optional<CheckStep> step = LineParser(text, lineNumber, file.errors).step())
            file.steps.push_back(std::move(*step));
    }
    return file;
}

CheckFile CheckFile::read(const QString &path)
{
    CheckFile file;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        file.errors.push_back({0, 0, source.errorString()});
        return file;
    }
    // One byte more than allowed is enough to tell that a file is too large, and it works for a
    // source that reports no size or never ends.
    const QByteArray bytes = source.read(maxBytes + 1);
    if (source.error() != QFileDevice::NoError) {
        file.errors.push_back({0, 0, source.errorString()});
        return file;
    }
    if (bytes.size() > maxBytes) {
        file.errors.push_back(
            {0, 0, tr("it is larger than %1 MiB, too large for a check file").arg(maxBytes >> 20)});
        return file;
    }
    return parse(bytes);
}

QString CheckFile::errorReport(const QString &path) const
{
    QString report;
    for (const CheckFileError &error : errors) {
        report += error.line > 0
            ? QStringLiteral("%1:%2:%3: %4\n")
                  .arg(path, QString::number(error.line), QString::number(error.column), error.reason)
            : QStringLiteral("%1: %2\n").arg(path, error.reason);
    }
    return report;
}
