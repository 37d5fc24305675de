// Where the keyboard is: Tab onto the checked port, keys on the focused
// button, and the entry after a click.
#include "language.h"
#include "windowevents.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Checks where the keyboard focus goes in the sample form and that the focused control then does
// its work. Each test opens a wired window, sends real key and mouse events, and compares the
// focused widget with the selected port or the reply. The Tab circle it relies on runs from the
// entry to the send button, to the checked port and back to the entry. The window must be active
// first, as focus is not given in an inactive one.
class WindowFocusTest : public QObject
{
    Q_OBJECT

private slots:
    void tabLandsOnTheCheckedPort_data();
    void tabLandsOnTheCheckedPort();
    void keyOnTheFocusedButtonSends_data();
    void keyOnTheFocusedButtonSends();
    void clickLeavesTheKeyboardInTheEntry_data();
    void clickLeavesTheKeyboardInTheEntry();

private:
    SystemLanguage m_language;
};

// The keys are pressed from the entry, in order. "Tab Tab Left Tab Tab Tab" goes to the button, to
// COM2, by arrow to COM1, to the entry, to the button and again to COM1, which is now the checked
// one.
void WindowFocusTest::tabLandsOnTheCheckedPort_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("port");
    QTest::newRow("at start") << QString() << "Tab Tab"
                              << "COM2" << 2;
    QTest::newRow("after a click on COM1") << "COM1"
                                           << "Tab Tab"
                                           << "COM1" << 1;
    QTest::newRow("Shift+Tab from the entry") << QString() << "Backtab"
                                              << "COM2" << 2;
    QTest::newRow("an arrow moves within the group") << QString() << "Tab Tab Left"
                                                     << "COM1" << 1;
    QTest::newRow("Tab leaves the group for the entry") << QString() << "Tab Tab Left Tab"
                                                        << "SendingCommand" << 1;
    QTest::newRow("and comes back to the button now checked") << QString() << "Tab Tab Left Tab Tab Tab"
                                                              << "COM1" << 1;
}

void WindowFocusTest::tabLandsOnTheCheckedPort()
{
    QFETCH(QString, clicked);
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    QFETCH(int, port);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    // The click on the port takes the focus with it, so a second click brings it back to the
    // entry, where every row has to start.
    if (!clicked.isEmpty()) {
        QTest::mouseClick(w.control<QRadioButton>(qPrintable(clicked)), Qt::LeftButton);
        QTest::mouseClick(w.control<CommandEntry>("SendingCommand"), Qt::LeftButton);
    }
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendingCommand"));

    pressInTurn(keys);

    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Focus and choice are checked apart: an arrow has to move both, while a Tab out of the group
    // leaves the choice alone.
    QCOMPARE(w.form.selectedPort(), qint16(port));
}

// The keypad's Enter is a key code of its own and comes with the keypad modifier, so it gets its
// own row beside Return.
void WindowFocusTest::keyOnTheFocusedButtonSends_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

void WindowFocusTest::keyOnTheFocusedButtonSends()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:POS"));
    // One Tab from the entry reaches the send button; the check below makes sure of it before the
    // key is pressed.
    pressInTurn(QStringLiteral("Tab"));
    auto *button = w.control<QPushButton>("SendCommand");
    QCOMPARE(QApplication::focusWidget(), button);

    QTest::keyClick(button, Qt::Key(key), modifiers);

    QCOMPARE(shown(w), QStringLiteral("Q:POS ok\r\n"));
    // The exact bytes show that one key press sends the command once, not twice.
    QCOMPARE(w.port2.received(), QByteArray("Q:POS\r\n"));
    QCOMPARE(QApplication::focusWidget(), button); // the keyboard stays where the operator put it
}

// The second row starts from a radio button, so there the focus must move to the entry and not
// merely stay in it.
void WindowFocusTest::clickLeavesTheKeyboardInTheEntry_data()
{
    QTest::addColumn<QString>("focusedBefore");
    QTest::newRow("from the entry") << "SendingCommand";
    QTest::newRow("after a click on a port") << "COM1";
}

void WindowFocusTest::clickLeavesTheKeyboardInTheEntry()
{
    QFETCH(QString, focusedBefore);
    WiredWindow w;
    // Both devices answer, since the row that clicks COM1 also selects port 1 and its commands go
    // there.
    w.port1.setResponder(echoOk);
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    QTest::keyClicks(entry, QStringLiteral("Q:A"));
    QTest::mouseClick(w.control<QWidget>(qPrintable(focusedBefore)), Qt::LeftButton);
    // Makes sure that the focus really was on the row's widget, or the check after the send would
    // prove nothing.
    QCOMPARE(QApplication::focusWidget()->objectName(), focusedBefore);

    QTest::mouseClick(w.control<QPushButton>("SendCommand"), Qt::LeftButton);
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QCOMPARE(QApplication::focusWidget(), entry);

    // The next command is typed straight away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // Backspace has turned Q:A into Q: and this makes it Q:B. Had the text been selected after the
    // send, Backspace would have cleared it all and only B would go out.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shown(w), QStringLiteral("Q:B ok\r\n"));
}

QTEST_MAIN(WindowFocusTest)
#include "tst_windowfocus.moc"
