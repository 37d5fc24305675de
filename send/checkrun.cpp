/*
 * Runs a check file against a device and reports in the Test Anything Protocol, and writes such
 * files from recorded lines. runCheck reads the file whole, prints the plan, then has runStep make
 * each exchange and Tap::point turn its outcome into text for writeOut. Results go out step by
 * step, so a reader of the output can follow a run that is still going.
 */
#include "checkrun.h"

#include "checkfile.h"
#include "checkstep.h"
#include "exitstatus.h"
#include "run.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>

#include <sysexits.h>

namespace {

// Holds static functions and no state. Its translation context also serves runCheck and
// writeCheck, which call Tap::tr for their own messages.
class Tap
{
    Q_DECLARE_TR_FUNCTIONS(Tap)

public:
    // A YAML double-quoted scalar, one line whatever the text holds.
    static QString yaml(const QString &text)
    {
        QString escaped = text;
        // The backslash goes first: done later, it would double the ones put in for quotes, line
        // feeds and tabs. So a"b becomes a\"b.
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\t'), QLatin1String("\\t"));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }

    // The test point's name: the command as the entry shows it, and what
    // the file calls it. A '#' would begin a directive.
    static QString name(const CheckStep &step)
    {
        QString name = step.command.isEmpty() ? QStringLiteral("\"\"") : visibletext::command(step.command);
        if (!step.description.isEmpty())
            name += QLatin1String(" (") + step.description + QLatin1Char(')');
        return name.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('#'), QLatin1String("\\#"));
    }

    static QString point(qsizetype number, const CheckStep &step, const StepOutcome &outcome,
                         const QString &path)
    {
        // One arg() call with all three values fills the places in a single pass, so a command
        // that itself holds %1 is printed as it is.
        QString text = QStringLiteral("%1 %2 - %3\n")
                           .arg(outcome.holds() ? QLatin1String("ok") : QLatin1String("not ok"),
                                QString::number(number), name(step));
        if (outcome.holds())
            return text;
        // Relies on an outcome that does not hold carrying a failure or a mismatch: without a
        // failure, the mismatch is read unchecked.
        const QString message = outcome.failure ? outcome.failure->report() : *outcome.mismatch;
        text += QLatin1String("  ---\n  message: ") + yaml(message) + QLatin1Char('\n');
        text += QLatin1String("  at: ") + yaml(QStringLiteral("%1:%2").arg(path, QString::number(step.line)))
            + QLatin1Char('\n');
        if (!outcome.failure) {
            text += QLatin1String("  expected: ") + yaml(step.expected.notation()) + QLatin1Char('\n');
            text += QLatin1String("  got: ") + yaml(visibletext::command(outcome.reply)) + QLatin1Char('\n');
        }
        return text + QLatin1String("  ...\n");
    }
};

} // namespace

int runCheck(SerialPort &port, const SendOptions &options, const ClosedStreams &closed)
{
    const CheckFile file = CheckFile::read(options.check);
    if (!file.errors.empty()) {
        const QByteArray report = file.errorReport(options.check).toUtf8();
        std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
        writeOut(QStringLiteral("TAP version 13\nBail out! %1\n")
                     .arg(Tap::tr("%1 cannot be run; nothing was sent.").arg(options.check))
                     .toUtf8(),
                 closed);
        return file.errors.front().line == 0 ? EX_NOINPUT : EX_DATAERR;
    }
    // The plan comes ahead of the results, so a run cut short shows as too few points. A file
    // without steps gives "1..0 # SKIP" with the reason, and status 0.
    QString head = QStringLiteral("TAP version 13\n1..%1").arg(file.steps.size());
    if (file.steps.empty())
        head += QLatin1String(" # SKIP ") + Tap::tr("the check file has no steps");
    if (const std::optional<QString> failure = writeOut((head + QLatin1Char('\n')).toUtf8(), closed))
        return outputFailed(*failure);
    // Kept apart because a failure outranks a mismatch: under keepGoing, when step 1 differs and
    // step 2 finds no port, the run ends with EX_NOINPUT, not 1.
    int status = EX_OK;
    bool differed = false;
    for (size_t i = 0; i < file.steps.size(); ++i) {
        // A signal that came during the last exchange is taken before the next.
        QCoreApplication::processEvents();
        const CheckStep &step = file.steps[i];
        const StepOutcome outcome = runStep(port, options.portNumber, step);
        QString text = Tap::point(qsizetype(i) + 1, step, outcome, options.check);
        if (outcome.failure && !options.keepGoing) {
            text += QLatin1String("Bail out! ")
                + Tap::tr("Step %1 failed; the steps after it were not sent.").arg(i + 1) + QLatin1Char('\n');
        }
        // Comes before the failure is acted on, so when the text cannot be written, that status is
        // returned instead of the exchange's.
        if (const std::optional<QString> failure = writeOut(text.toUtf8(), closed))
            return outputFailed(*failure);
        if (outcome.failure) {
            if (!options.keepGoing)
                return exitStatus(outcome.failure->kind());
            if (status == EX_OK)
                status = exitStatus(outcome.failure->kind());
        }
        differed = differed || outcome.mismatch.has_value();
    }
    QCoreApplication::processEvents();
    if (status != EX_OK)
        return status;
    return differed ? 1 : EX_OK;
}

int writeCheck(const QString &path, const QStringList &lines, const QString &device)
{
    // QSaveFile writes to a temporary file that commit() puts in place of the old one. A failed
    // write makes commit() fail too, so write() needs no check of its own.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QString head = QLatin1String("# ")
            + Tap::tr("Recorded by %1 from %2 on %3: each query expects exactly the reply it got.")
                  .arg(QCoreApplication::applicationName(), device,
                       QDateTime::currentDateTime().toString(Qt::ISODate))
            + QLatin1Char('\n');
        file.write((head + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        if (file.commit())
            return EX_OK;
    }
    tell(Tap::tr("cannot write the check file %1: %2").arg(path, file.errorString()));
    return EX_CANTCREAT;
}
