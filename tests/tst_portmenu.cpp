// What a port stands for, chosen in the window: the port buttons' menu, by
// mouse and by keyboard, a network port by URL, and the window while an
// exchange connects to a server.
#include "fixture.h"
#include "language.h"
#include "portbutton.h"
#include "replybox.h"
#include "serialserver.h"
#include "unanswering.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The action of the open menu whose text begins with `text`.
QAction *menuAction(const QString &text)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(text))
            return action;
    }
    return nullptr;
}

// Opens `button`'s menu, as a right click does.
QMenu *openMenu(PortButton *button)
{
    emit button->customContextMenuRequested(button->rect().center());
    QMenu *menu = nullptr;
    return QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); },
                           5000)
        ? menu
        : nullptr;
}

// The menu's choices of what the port stands for, in order, the ticked one
// marked with a star.
QStringList choicesOf(const QMenu &menu)
{
    QStringList choices;
    for (const QAction *action : menu.actions()) {
        if (action->isCheckable())
            choices << (action->isChecked() ? QStringLiteral("* ") : QString()) + action->text();
    }
    return choices;
}

void choose(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            action->trigger();
    }
    menu->close();
}

// Opens the network port dialog from `button`'s menu, as the operator does.
void openNetworkPortDialog(WiredWindow &w, PortButton *button, QInputDialog *&dialog)
{
    emit button->customContextMenuRequested(button->rect().center());
    QTRY_VERIFY(menuAction(QStringLiteral("&Network Port")));
    menuAction(QStringLiteral("&Network Port"))->trigger();
    QTRY_VERIFY((dialog = w.form.findChild<QInputDialog *>(QStringLiteral("NetworkPortDialog"))));
}

} // namespace

class PortMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensFromTheKeyboard_data();
    void menuOpensFromTheKeyboard();
    void menuTicksWhatThePortStandsFor_data();
    void menuTicksWhatThePortStandsFor();
    void menuKeepsTheWayBackToTheGivenDevice();
    void screenshotWithAGivenDevice();
    void networkPortChosenFromTheMenu();
    void wrongUrlIsRefused();
    void windowAnswersWhileConnecting();
};

void PortMenuTest::menuOpensFromTheKeyboard_data()
{
    // As xdotool names the keys.
    QTest::addColumn<QString>("keys");
    QTest::newRow("Menu key") << "Menu";
    QTest::newRow("Shift+F10") << "shift+F10";
}

void PortMenuTest::menuOpensFromTheKeyboard()
{
    QFETCH(QString, keys);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *port2 = w.control<PortButton>("COM2");
    port2->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(port2->hasFocus());

    // Through the X server, as a keyboard types it: the platform makes the
    // Menu key a context menu event, which nothing inside Qt Test does.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
    QTRY_VERIFY(menuAction(QStringLiteral("&Network Port")));
    // One menu, for the focused port, with its device checked.
    QAction *usual = menuAction(QStringLiteral("Its usual device, ") + w.port2.path());
    QVERIFY(usual);
    QVERIFY(usual->isChecked());
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void PortMenuTest::menuTicksWhatThePortStandsFor_data()
{
    // What port 1 was given at start, and what it was made to stand for since
    // through the network port dialog; empty for nothing.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("first");
    const QString usual = QStringLiteral("Its usual device, %1");
    QTest::newRow("its usual device") << QString() << QString() << QStringList{"* " + usual};
    QTest::newRow("its usual device, given at start") << "usual" << QString() << QStringList{"* " + usual};
    QTest::newRow("a network port given at start")
        << "rfc2217://127.0.0.1:4001" << QString()
        << QStringList{"* As given at start, rfc2217://127.0.0.1:4001", usual};
    QTest::newRow("a device given at start that is not there")
        << "/dev/serial/by-id/usb-gone" << QString()
        << QStringList{"* As given at start, /dev/serial/by-id/usb-gone", usual};
    QTest::newRow("a network port typed in the dialog")
        << QString() << "rfc2217://127.0.0.1:4002" << QStringList{usual, "* rfc2217://127.0.0.1:4002"};
    QTest::newRow("a network port typed after another given")
        << "rfc2217://127.0.0.1:4001"
        << "rfc2217://127.0.0.1:4002"
        << QStringList{"As given at start, rfc2217://127.0.0.1:4001", usual, "* rfc2217://127.0.0.1:4002"};
}

// The menu offers what the port was given at start and its usual device
// first, and whatever it stands for now, ticked, last; the system's own
// ports between them.
void PortMenuTest::menuTicksWhatThePortStandsFor()
{
    QFETCH(QString, given);
    QFETCH(QString, typed);
    QFETCH(QStringList, first);
    WiredWindow w;
    if (!given.isEmpty())
        w.form.standFor(1, given == QLatin1String("usual") ? w.port1.path() : given);
    QVERIFY(showActive(w.form));
    auto *port1 = w.control<PortButton>("COM1");
    if (!typed.isEmpty()) {
        QInputDialog *dialog = nullptr;
        openNetworkPortDialog(w, port1, dialog);
        QVERIFY(dialog);
        dialog->setTextValue(typed);
        dialog->accept();
        QTRY_COMPARE(w.form.selectedPort(), qint16(1));
    }
    for (QString &choice : first) {
        if (choice.contains(QLatin1String("%1")))
            choice = choice.arg(w.port1.path());
    }

    QMenu *menu = openMenu(port1);
    QVERIFY(menu);
    const QStringList choices = choicesOf(*menu);
    menu->close();
    // The system's own ports may stand between them.
    const auto plain = [](QString choice) {
        return choice.remove(QRegularExpression(QStringLiteral("^\\* ")));
    };
    QStringList wanted;
    for (const QString &choice : first)
        wanted << plain(choice);
    QStringList seen;
    int ticked = 0;
    for (const QString &choice : choices) {
        ticked += choice.startsWith(QLatin1String("* ")) ? 1 : 0;
        if (wanted.contains(plain(choice)))
            seen << choice;
    }
    QVERIFY2(seen == first && ticked == 1, qPrintable(choices.join(QLatin1Char('|'))));
}

// Whatever the operator chooses, the device of the command line is still
// offered, and choosing it goes back to it.
void PortMenuTest::menuKeepsTheWayBackToTheGivenDevice()
{
    WiredWindow w;
    const SimulatedDevice elsewhere;
    w.form.standFor(1, elsewhere.path());
    QVERIFY(showActive(w.form));
    auto *port1 = w.control<PortButton>("COM1");
    const QString given = QStringLiteral("As given at start, ") + elsewhere.path();
    const QString usual = QStringLiteral("Its usual device, ") + w.port1.path();

    QMenu *menu = openMenu(port1);
    QVERIFY(menu);
    QCOMPARE(choicesOf(*menu).mid(0, 2), QStringList({"* " + given, usual}));
    choose(menu, usual);
    QVERIFY2(port1->description().startsWith(w.port1.path()), qPrintable(port1->description()));

    menu = openMenu(port1);
    QVERIFY(menu);
    QCOMPARE(choicesOf(*menu).mid(0, 2), QStringList({given, "* " + usual}));
    choose(menu, given);
    QVERIFY2(port1->description().startsWith(elsewhere.path()), qPrintable(port1->description()));
    QCOMPARE(w.form.selectedPort(), qint16(1));
}

// The menu over the window, with a device given at start, by Shift+F10 as
// the keyboard opens it. Kept beside the test for a person to look at.
void PortMenuTest::screenshotWithAGivenDevice()
{
    const SystemLanguage language;
    WiredWindow w;
    const QString given = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    w.form.standFor(1, given);
    QVERIFY(showActive(w.form));
    auto *port1 = w.control<PortButton>("COM1");
    port1->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(port1->hasFocus());
    QTest::keyClick(w.form.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QStringList choices = choicesOf(*menu);
    QCOMPARE(
        choices.mid(0, 2),
        QStringList({"* " + SystemLanguage::pick("As given at start, ", "Wie beim Start angegeben, ") + given,
                     SystemLanguage::pick("Its usual device, ", "Das übliche Gerät, ") + w.port1.path()}));

    const QRect shown = w.form.frameGeometry().united(menu->frameGeometry()).adjusted(-8, -8, 8, 8);
    const QPixmap screen =
        w.form.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
    QString name = QStringLiteral("sample-program-port-menu");
    if (SystemLanguage::german())
        name += QStringLiteral("-de");
    if (w.form.devicePixelRatioF() != 1)
        name += QStringLiteral("@%1x").arg(w.form.devicePixelRatioF());
    QVERIFY(screen.save(name + QStringLiteral(".png")));
    menu->close();
}

void PortMenuTest::networkPortChosenFromTheMenu()
{
    WiredWindow w;
    w.port1.setResponder(echoOk);
    SerialServer server(
        w.port1.path(),
        {QStringLiteral("telnet(rfc2217)"), QStringLiteral("115200e71,local"), QStringLiteral(MODEMLINES)});
    QVERIFY(server.listening());
    QVERIFY(showActive(w.form));
    auto *port1 = w.control<PortButton>("COM1");

    QInputDialog *dialog = nullptr;
    openNetworkPortDialog(w, port1, dialog);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->labelText().contains(QStringLiteral("neither authenticated nor encrypted")));
    dialog->setTextValue(server.url());
    dialog->accept();

    // The choice selects the port, and the port says what it stands for.
    QTRY_COMPARE(w.form.selectedPort(), qint16(1));
    QVERIFY2(port1->description().startsWith(server.url()), qPrintable(port1->description()));
    auto *entry = w.control<QLineEdit>("SendingCommand");
    entry->setText(QStringLiteral("Q:1"));
    const auto dialogs = dialogsClosedDuring([&] { w.control<QPushButton>("SendCommand")->click(); });
    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    QCOMPARE(w.port1.received(), QByteArray("Q:1\r\n"));
    QCOMPARE(w.control<ReplyBox>("RecievingData")->text(), QStringLiteral("Q:1 ok\r\n"));
}

void PortMenuTest::wrongUrlIsRefused()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *port1 = w.control<PortButton>("COM1");
    QInputDialog *dialog = nullptr;
    openNetworkPortDialog(w, port1, dialog);
    QVERIFY(dialog);
    dialog->setTextValue(QStringLiteral("rfc2217://ts1.lab"));
    dialog->accept();

    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = w.form.findChild<QMessageBox *>()) && box->isVisible());
    QVERIFY2(box->text().contains(QStringLiteral("rfc2217://HOST:PORT")), qPrintable(box->text()));
    box->close();
    // Nothing changed: port 1 still stands for its device.
    QCOMPARE(w.form.selectedPort(), qint16(2));
    QVERIFY(port1->description().startsWith(w.port1.path()));
}

void PortMenuTest::windowAnswersWhileConnecting()
{
    WiredWindow w;
    const Unanswering server;
    QVERIFY(server.port);
    QVERIFY(showActive(w.form));
    w.form.standFor(2, QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port));
    QSignalSpy refusals(&w.form, &SampleForm::refusedWhileExchanging);
    auto *send = w.control<QPushButton>("SendCommand");
    // Events are handled during the connect: a timer fires, and a second send
    // is refused as during the pause.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 20)
            send->click();
    });
    ticker.start(10);

    const auto dialogs = dialogsClosedDuring([&] { send->click(); });
    QVERIFY2(ticks > 100, qPrintable(QString::number(ticks)));
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(dialogs.size(), std::size_t(1));
    QVERIFY2(dialogs.front().text.contains(QStringLiteral("did not answer")),
             qPrintable(dialogs.front().text));
    QCOMPARE(w.port2.received(), QByteArray());
}

QTEST_MAIN(PortMenuTest)
#include "tst_portmenu.moc"
