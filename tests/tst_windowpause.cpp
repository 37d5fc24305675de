// The window during a query's pause: a second send refused, whatever the
// operator opens ended on time, and the window closed in the middle.
#include "language.h"
#include "windowevents.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace std::chrono_literals;

// What the operator opens during a query's pause.
enum class Opened {
    FileListMenu,
    ReplyMenu,
    EntryMenu,
    TranscriptMenu,
    SaveAsClicked,
    SaveAsKey,
    ReplaceQuestion,
    SaveRefused
};
Q_DECLARE_METATYPE(Opened)

class WindowPauseTest : public QObject
{
    Q_OBJECT

private slots:
    void sendDuringAWaitIsRefused();
    void pauseEndsWhateverIsOpen_data();
    void pauseEndsWhateverIsOpen();
    void refusedSendBeepsOncePerKeyPress_data();
    void refusedSendBeepsOncePerKeyPress();
    void closingDuringAnExchange_data();
    void closingDuringAnExchange();

private:
    SystemLanguage m_language;
};

void WindowPauseTest::sendDuringAWaitIsRefused()
{
    WiredWindow w;
    w.port1.setResponder(echoOk);
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:A"));
    auto *button = w.control<QPushButton>("SendCommand");

    const DuringTheExchange during([&] {
        button->click();                          // refused
        w.control<QRadioButton>("COM1")->click(); // counts for later sends only
    });
    // A send let through during the exchange would fail with a dialog: closed, not waited on.
    const auto dialogs = dialogsClosedDuring([button] { button->click(); });

    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    QVERIFY2(during.ran, "the send did not turn the event loop");
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
    QCOMPARE(w.form.selectedPort(), qint16(1));

    button->click();
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QTRY_COMPARE(w.port1.received(), QByteArray("Q:A\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
}

void WindowPauseTest::pauseEndsWhateverIsOpen_data()
{
    QTest::addColumn<Opened>("opened");
    QTest::newRow("the reply box's menu, by a right click") << Opened::ReplyMenu;
    QTest::newRow("the entry's own menu, by the menu key") << Opened::EntryMenu;
    QTest::newRow("the transcript's menu, by a right click") << Opened::TranscriptMenu;
    QTest::newRow("Save As, clicked") << Opened::SaveAsClicked;
    QTest::newRow("Save As, by Space on the button") << Opened::SaveAsKey;
    QTest::newRow("Save As's question whether to replace a file") << Opened::ReplaceQuestion;
    QTest::newRow("Save As's refusal of a named pipe") << Opened::SaveRefused;
    QTest::newRow("a right click in Save As's list of files") << Opened::FileListMenu;
}

// Whatever the operator opens in a query's pause, the pause ends on time: the
// send returns, the reply read at 0.1 s and the port closed, with it still open.
void WindowPauseTest::pauseEndsWhateverIsOpen()
{
    QFETCH(Opened, opened);
    WiredWindow w;
    // A second part long after the pause: in the reply only if something held it.
    w.port2.setResponder(
        [](const QByteArray &) { return SimulatedDevice::Reply("early").thenTail("late", 400ms); });
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const bool saving =
        opened == Opened::ReplaceQuestion || opened == Opened::SaveRefused || opened == Opened::FileListMenu;
    if (opened == Opened::TranscriptMenu || opened == Opened::SaveAsClicked || opened == Opened::SaveAsKey
        || saving) {
        QTest::keyClick(entry, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(transcriptWindow()));
    }
    QLineEdit *fileName = nullptr;
    QWidget *fileList = nullptr;
    if (saving) {
        // Save As, the pipe's name typed, Save pressed: asked whether to replace it.
        QTest::mouseClick(transcriptWindow()->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                          Qt::LeftButton);
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(files);
        fileName = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        fileName->setText(pipe);
        fileList = files->findChild<QAbstractItemView *>(QStringLiteral("listView"))->viewport();
        if (opened == Opened::SaveRefused) {
            // A question in a loop of its own is closed at last, and the test fails.
            QTimer unstick;
            unstick.setSingleShot(true);
            connect(&unstick, &QTimer::timeout, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->close();
            });
            unstick.start(1500);
            QTest::keyClick(fileName, Qt::Key_Return);
            QVERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        }
    }
    entry->setText(QStringLiteral("Q:A"));

    const DuringTheExchange during([&] {
        switch (opened) {
        case Opened::ReplyMenu:
            QTest::mouseClick(w.form.windowHandle(), Qt::RightButton, {},
                              w.control<ReplyBox>("RecievingData")->geometry().center());
            break;
        case Opened::EntryMenu: {
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, entry->rect().center(),
                                   entry->mapToGlobal(entry->rect().center()));
            QApplication::sendEvent(entry, &menu);
            break;
        }
        case Opened::TranscriptMenu: {
            QWidget *view = transcriptWindow()->findChild<QPlainTextEdit *>()->viewport();
            QContextMenuEvent menu(QContextMenuEvent::Mouse, view->rect().center(),
                                   view->mapToGlobal(view->rect().center()));
            QApplication::sendEvent(view, &menu);
            break;
        }
        case Opened::SaveAsClicked:
            QTest::mouseClick(transcriptWindow()->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                              Qt::LeftButton);
            break;
        case Opened::SaveAsKey:
            QTest::keyClick(transcriptWindow()->findChild<QPushButton *>(QStringLiteral("SaveAs")),
                            Qt::Key_Space);
            break;
        case Opened::ReplaceQuestion:
            QTest::keyClick(fileName, Qt::Key_Return);
            break;
        case Opened::FileListMenu: {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, fileList->rect().center(),
                                   fileList->mapToGlobal(fileList->rect().center()));
            QApplication::sendEvent(fileList, &menu);
            break;
        }
        case Opened::SaveRefused:
            qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->button(QMessageBox::Yes)->click();
            break;
        }
    });
    // Should a loop of its own hold the pause, it is closed at last, so that
    // the test fails instead of waiting.
    QTimer unstick;
    connect(&unstick, &QTimer::timeout, [] {
        if (QWidget *open = openMenuOrDialog())
            open->close();
    });
    unstick.start(1500);
    QElapsedTimer clock;
    clock.start();
    button->click();
    const qint64 took = clock.elapsed();
    unstick.stop();
    // Open by the end of the send, or asked for in the pause and opened right
    // after it; a menu is closed at once, as its own loop may run meanwhile.
    bool seen = false;
    QString seenText;
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        QWidget *open = openMenuOrDialog();
        if (seen || !open)
            return;
        seen = true;
        if (auto *box = qobject_cast<QMessageBox *>(open))
            seenText = box->text();
        if (open == QApplication::activePopupWidget())
            open->close();
    });
    look.start(5);

    QVERIFY2(during.ran, "the send did not turn the event loop");
    QTRY_VERIFY2(seen,
                 qPrintable(QStringLiteral("the send returned after %1 ms, and nothing opened").arg(took)));
    if (opened == Opened::SaveRefused)
        QVERIFY2(seenText.contains(QStringLiteral("named pipe")), qPrintable(seenText));
    QCOMPARE(shown(w), QStringLiteral("early"));
    QSerialPort other(w.port2.path());
    QVERIFY(other.open(QIODevice::ReadWrite));
    other.close();
    while (QWidget *open = openMenuOrDialog()) {
        open->close();
        QCoreApplication::processEvents();
    }
    QFileInfo stillAPipe(pipe);
    QVERIFY(!stillAPipe.isFile());
}

void WindowPauseTest::refusedSendBeepsOncePerKeyPress_data()
{
    // While a query waits: key-downs of Return, each a new press or an auto-repeat.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<bool>>("repeats");
    QTest::addColumn<int>("beeps");
    QTest::newRow("Enter held in the entry") << "SendingCommand" << QList<bool>{true, true, true, true} << 0;
    QTest::newRow("Enter pressed again, held") << "SendingCommand" << QList<bool>{false, true, true} << 1;
    QTest::newRow("Enter pressed twice more")
        << "SendingCommand" << QList<bool>{false, true, false, true} << 2;
    QTest::newRow("Return held on the button") << "SendCommand" << QList<bool>{true, true, true} << 0;
    QTest::newRow("Return pressed again on the button") << "SendCommand" << QList<bool>{false, true} << 1;
}

void WindowPauseTest::refusedSendBeepsOncePerKeyPress()
{
    QFETCH(QString, target);
    QFETCH(QList<bool>, repeats);
    QFETCH(int, beeps);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:A"));
    QWidget *control = w.control<QWidget>(qPrintable(target));

    QSignalSpy refusals(&w.form, &SampleForm::refusedWhileExchanging);
    QTimer during; // on the stack: gone with the test, should no exchange start
    during.setSingleShot(true);
    connect(&during, &QTimer::timeout, this, [&] {
        for (const bool repeat : repeats) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
            QApplication::sendEvent(control, &key);
        }
    });
    during.start(0);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // A send let through during the exchange would fail with a dialog: closed, not waited on.
    const auto dialogs = dialogsClosedDuring([&] { QApplication::sendEvent(control, &first); });

    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    QCOMPARE(refusals.count(), beeps);
    QCOMPARE(shown(w), QStringLiteral("Q:A ok\r\n"));
    QCOMPARE(w.port2.received(), QByteArray("Q:A\r\n"));
}

void WindowPauseTest::closingDuringAnExchange_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("heldBack");
    QTest::newRow("during a query's pause") << "Q:A" << false;
    QTest::newRow("while the line holds the command back") << "SET 1" << true;
}

void WindowPauseTest::closingDuringAnExchange()
{
    QFETCH(QString, command);
    QFETCH(bool, heldBack);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    if (heldBack)
        w.port2.holdBack();
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.control<CommandEntry>("SendingCommand")->setText(command);

    const DuringTheExchange during([&] { w.form.close(); });
    const auto dialogs = dialogsClosedDuring([&] { w.control<QPushButton>("SendCommand")->click(); });

    QVERIFY2(during.ran, "the send did not turn the event loop");
    QVERIFY(!w.form.isVisible());
    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    // The exchange ended and its port is free again.
    QSerialPort other(w.port2.path());
    QVERIFY(other.open(QIODevice::ReadWrite));
}

QTEST_MAIN(WindowPauseTest)
#include "tst_windowpause.moc"
