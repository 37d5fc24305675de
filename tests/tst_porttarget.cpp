// What a port named on a command line or in the window stands for, and how a
// network port's address is told back: a port number out of range as that,
// and the host as the operator typed it, never in the form it is looked up by.
#include "fixture.h"
#include "porttarget.h"

// Hands text to portTarget() and checks its two outcomes: std::nullopt with the reason in the
// error string, or the very text it was given. For accepted URLs typedHost() must then yield the
// host in the spelling that was typed. The last test takes such a URL through a SerialPort and a
// failing lookup, to see which spelling the error carries. A slot ending in _data fills the table
// for the slot it is named after, so column names and types must match in both.
class PortTargetTest : public QObject
{
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void hostAsTyped_data();
    void hostAsTyped();
    void lookupFailureNamesTheHostAsTyped();
};

void PortTargetTest::refused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("told");
    const QString range = QStringLiteral("is out of range: a network port's number is 1 to 65535.");
    const QString form = QStringLiteral("is not a network port: give it as rfc2217://HOST:PORT");
    QTest::newRow("one past the highest port")
        << "rfc2217://host:65536"
        << "The port number 65536 of \"rfc2217://host:65536\" " + range;
    QTest::newRow("far past it") << "rfc2217://host:70000"
                                 << "The port number 70000 of \"rfc2217://host:70000\" " + range;
    // Twenty digits, above the 18446744073709551615 that 64 bits can hold: it must still be told
    // as out of range, not as a malformed URL.
    QTest::newRow("past 64 bits") << "rfc2217://host:99999999999999999999" << range;
    QTest::newRow("port 0") << "rfc2217://host:0"
                            << "The port number 0 of \"rfc2217://host:0\" " + range;
    QTest::newRow("IPv6, out of range") << "rfc2217://[::1]:70000"
                                        << "The port number 70000 of \"rfc2217://[::1]:70000\" " + range;
    QTest::newRow("no port") << "rfc2217://host"
                             << "\"rfc2217://host\" " + form;
    QTest::newRow("a port that is no number") << "rfc2217://host:abc" << form;
    // 4001 is a valid port number, so the user part alone gets this one refused.
    QTest::newRow("a user, in range") << "rfc2217://user@host:4001" << form;
    QTest::newRow("tags kept as typed") << "rfc2217://<b>x</b>"
                                        << "\"rfc2217://<b>x</b>\" " + form;
    QTest::newRow("empty") << ""
                           << "A port needs a device path or an rfc2217:// URL.";
}

void PortTargetTest::refused()
{
    QFETCH(QString, what);
    QFETCH(QString, told);
    QString error;
    QCOMPARE(portTarget(what, error), std::nullopt);
    // A substring test, because some rows give only the ending of the sentence.
    QVERIFY2(error.contains(told), qPrintable(error));
}

void PortTargetTest::hostAsTyped_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("a name outside ASCII")
        << QStringLiteral("rfc2217://b\u00FCcher.example:4001") << QStringLiteral("b\u00FCcher.example");
    QTest::newRow("its ASCII form, typed so") << "rfc2217://xn--bcher-kva.example:4001"
                                              << "xn--bcher-kva.example";
    QTest::newRow("capitals") << "rfc2217://Server.LAN:4001"
                              << "Server.LAN";
    // The brackets are the URL's syntax around an IPv6 address, so they are not part of the host.
    QTest::newRow("IPv6") << "rfc2217://[::1]:4001"
                          << "::1";
    QTest::newRow("with a slash") << "rfc2217://host:4001/"
                                  << "host";
}

void PortTargetTest::hostAsTyped()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QString error;
    // An empty optional never equals a QString, so this also fails when the URL is refused.
    QCOMPARE(portTarget(url, error), url);
    QCOMPARE(typedHost(url), host);
}

void PortTargetTest::lookupFailureNamesTheHostAsTyped()
{
    // .example never resolves.
    const QString url = QStringLiteral("rfc2217://b\u00FCcher.example:4001");
    SerialPort port([url](qint16) { return url; }, makeRfc2217Line);
    const std::optional<PortError> error = failureOf(port, 1, QStringLiteral("Q:1"));
    QVERIFY(error);
    QCOMPARE(error->kind(), PortError::Kind::HostNotFound);
    QVERIFY2(error->sentence().contains(QStringLiteral("\"b\u00FCcher.example\"")), error->what());
    // For this name the lookup form is xn--bcher-kva.example; the report must not show it either.
    QVERIFY2(!error->report().contains(QLatin1String("xn--")), error->what());
}

QTEST_GUILESS_MAIN(PortTargetTest)
#include "tst_porttarget.moc"
