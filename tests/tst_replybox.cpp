// The reply box gives back every byte it was given and shows each one visibly.
#include "replybox.h"

#include <QTest>

class ReplyBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsAndShowsEveryByte_data();
    void keepsAndShowsEveryByte();
};

void ReplyBoxTest::keepsAndShowsEveryByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF breaks the line") << "12.5\r\nOK\r\n" << "12.5\nOK\n";
    QTest::newRow("NUL shown, text after it kept")
        << QString::fromLatin1("A\0B", 3) << QStringLiteral("A\u2400B");
    QTest::newRow("lone CR and lone LF") << "a\rb\nc" << QStringLiteral("a\u240Db\u240Ac");
    QTest::newRow("escape and DEL") << QStringLiteral("\x1b[0m\x7f") << QStringLiteral("\u241B[0m\u2421");
    QTest::newRow("C1 control") << QString::fromLatin1("x\x85y") << QStringLiteral("x\uFFFDy");
    QTest::newRow("Latin-1 letters as they are") << QStringLiteral("25 \u00B0C \u00E9") << QStringLiteral("25 \u00B0C \u00E9");
    QTest::newRow("empty") << "" << "";
}

void ReplyBoxTest::keepsAndShowsEveryByte()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ReplyBox box;
    box.setText(text);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.toPlainText(), shown);
}

QTEST_MAIN(ReplyBoxTest)
#include "tst_replybox.moc"
