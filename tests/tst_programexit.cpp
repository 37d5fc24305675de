// Closing the window ends the program with status 0, whatever it was doing.
#include <QProcess>
#include <QTest>

class ProgramExitTest : public QObject
{
    Q_OBJECT

private slots:
    void closingTheWindowEndsTheProgram_data();
    void closingTheWindowEndsTheProgram();
};

void ProgramExitTest::closingTheWindowEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("with nothing sent") << QStringList() << QByteArray();
    QTest::newRow("during a query's pause")
        << QStringList{QStringLiteral("Q:A")} << QByteArray("closed during the exchange\n");
    QTest::newRow("while the line holds the command back")
        << QStringList{QStringLiteral("SET 1"), QStringLiteral("held")}
        << QByteArray("closed during the exchange\n");
}

void ProgramExitTest::closingTheWindowEndsTheProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, said);
    QProcess program;
    program.start(QStringLiteral(CLOSINGWINDOW), arguments);
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // Left running, it would never end: a generous bound, not a measure of speed.
    const bool ended = program.waitForFinished(30'000);
    if (!ended)
        program.kill();
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(ended, qPrintable(QStringLiteral("still running after 30 s; it wrote: ") + errors));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("it crashed; it wrote: ") + errors));
    QVERIFY2(program.exitCode() == 0,
             qPrintable(QStringLiteral("status %1; it wrote: %2")
                            .arg(QString::number(program.exitCode()), errors)));
    QCOMPARE(program.readAllStandardOutput(), said);
}

QTEST_GUILESS_MAIN(ProgramExitTest)
#include "tst_programexit.moc"
