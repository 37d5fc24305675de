// The window as it opens: its controls, their places and looks, and the focus.
#include "commandentry.h"
#include "fixture.h"
#include "replybox.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class WindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    void controlPlaces_data();
    void controlPlaces();
    void looks();
    void tabVisitsOnlyTheInputs();
    void screenshot();
};

void WindowLayoutTest::startState()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));

    QCOMPARE(w.form.windowTitle(), QStringLiteral("Sample Program"));
    QCOMPARE(w.form.size(), QSize(324, 315));
    QCOMPARE(w.form.pos(), QPoint(187, 168)); // 2805 and 2520 twips from the screen's corner
    QCOMPARE(w.form.selectedPort(), qint16(2));
    QVERIFY(w.control<QRadioButton>("COM2")->isChecked());
    QVERIFY(!w.control<QRadioButton>("COM1")->isChecked());
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendingCommand"));
    QVERIFY(!w.control<ReplyBox>("RecievingData")->isEnabled());
    QCOMPARE(w.control<CommandEntry>("SendingCommand")->text(), QString());
    QCOMPARE(w.control<ReplyBox>("RecievingData")->text(), QString());

    const Qt::WindowFlags flags = w.form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.form.minimumSize() != w.form.maximumSize()); // sizable
    const QList<QSize> iconSizes = w.form.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)));
    QVERIFY(iconSizes.contains(QSize(32, 32)));
}

void WindowLayoutTest::controlPlaces_data()
{
    // In pixels: the twips of the layout divided by 15.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("SendingCommand") << "SendingCommand" << QRect(72, 16, 241, 18);
    QTest::newRow("SendCommand") << "SendCommand" << QRect(8, 48, 305, 25);
    QTest::newRow("Label2") << "Label2" << QRect(8, 88, 57, 17);
    QTest::newRow("RecievingData") << "RecievingData" << QRect(72, 88, 233, 49);
    QTest::newRow("Frame1") << "Frame1" << QRect(8, 144, 305, 41);
    QTest::newRow("COM1, 12 high") << "COM1" << QRect(32, 160, 89, 12);
    QTest::newRow("COM2") << "COM2" << QRect(168, 160, 97, 17);
    QTest::newRow("Label3") << "Label3" << QRect(8, 208, 297, 73);
    QTest::newRow("Label4") << "Label4" << QRect(64, 280, 249, 25);
}

void WindowLayoutTest::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    WiredWindow w;
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // Resizing lays nothing out anew.
    w.form.resize(600, 500);

    auto *control = w.form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(QRect(control->mapTo(&w.form, QPoint(0, 0)), control->size()), place);
}

void WindowLayoutTest::looks()
{
    WiredWindow w;
    auto *label1 = w.control<QLabel>("Label1");
    QCOMPARE(label1->pos(), QPoint(8, 16));
    QCOMPARE(label1->size(), label1->sizeHint()); // sizes itself to its text
    for (const char *name : {"Label1", "Label2"}) {
        auto *label = w.control<QLabel>(name);
        QCOMPARE(label->frameShape(), QFrame::Box);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }
    QCOMPARE(label1->text(), QStringLiteral("Command:"));
    QCOMPARE(w.control<QLabel>("Label2")->text(), QStringLiteral("Data:"));
    QCOMPARE(label1->buddy(), w.control<QWidget>("SendingCommand"));
    QCOMPARE(w.control<QLabel>("Label2")->buddy(), w.control<QWidget>("RecievingData"));
    QCOMPARE(w.control<QWidget>("SendingCommand")->accessibleName(), QStringLiteral("Command:"));
    QCOMPARE(w.control<QWidget>("RecievingData")->accessibleName(), QStringLiteral("Data:"));
    for (QWidget *control : w.form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(w.control<QWidget>("COM1")->accessibleName(), QStringLiteral("Serial Port 1"));

    auto *label3 = w.control<QLabel>("Label3");
    QCOMPARE(label3->text(), QStringLiteral("OSTRANEL"));
    QCOMPARE(label3->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(label3->font().pointSizeF(), 20.25);
    QVERIFY(label3->font().bold());
    QVERIFY(label3->font().italic());
    QCOMPARE(label3->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // Liberation Serif stands in for it, with the same metrics.
    QCOMPARE(QFontInfo(label3->font()).family(), QStringLiteral("Liberation Serif"));

    auto *label4 = w.control<QLabel>("Label4");
    QVERIFY(label4->wordWrap());
    QVERIFY(label4->alignment() & Qt::AlignRight);
    QCOMPARE(label4->text(), QStringLiteral("9600 bps, Parity Bit: None, Data Length: 8bits, "
                                            "Stop Bits: 1bit, Flow Control: Hardware"));

    QCOMPARE(w.control<QPushButton>("SendCommand")->text(), QStringLiteral("Send Command"));
    QCOMPARE(w.control<QGroupBox>("Frame1")->title(), QStringLiteral("Communication Port"));
    QCOMPARE(w.control<QRadioButton>("COM1")->text(), QStringLiteral("Serial Port 1"));
    QCOMPARE(w.control<QRadioButton>("COM2")->text(), QStringLiteral("Serial Port 2"));
    QCOMPARE(w.control<QRadioButton>("COM1")->parentWidget(), w.control<QWidget>("Frame1"));
    QVERIFY(!w.control<CommandEntry>("SendingCommand")->testAttribute(Qt::WA_InputMethodEnabled));

    auto *reply = w.control<ReplyBox>("RecievingData");
    QCOMPARE(reply->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(reply->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(reply->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(reply->focusPolicy(), Qt::NoFocus);
}

void WindowLayoutTest::tabVisitsOnlyTheInputs()
{
    WiredWindow w;
    QVERIFY(showActive(w.form));
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendingCommand"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendCommand"));
    // The port buttons are one stop: Tab enters the group, the arrows move inside it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("COM1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("COM2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.control<QWidget>("SendingCommand"));

    QStringList visited;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    for (const QString &name : visited)
        QVERIFY2(QStringList({"SendingCommand", "SendCommand", "COM1", "COM2"}).contains(name),
                 qPrintable(name));
}

void WindowLayoutTest::screenshot()
{
    WiredWindow w;
    w.port2.setResponder([](const QByteArray &) {
        return SimulatedDevice::Reply(QByteArray("POS 1200\r\nSTATUS \0\x1b OK\r\n", 22));
    });
    w.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    w.control<CommandEntry>("SendingCommand")->setText(QStringLiteral("Q:POS"));
    w.control<QPushButton>("SendCommand")->click();
    // Kept beside the test for a person to look at; nothing is asserted on it.
    QVERIFY(w.form.grab().save(QStringLiteral("sample-program-window.png")));
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
