// What a port stands for, chosen in the window: the port buttons' menu, by
// mouse and by keyboard, a network port by URL, and the window while an
// exchange connects to a server.
#include "fixture.h"
#include "portbutton.h"
#include "replybox.h"
#include "serialserver.h"
#include "unanswering.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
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
