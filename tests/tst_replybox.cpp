// The reply box gives back every byte it was given and shows each one visibly,
// by a glyph the installed fonts have, readable on the disabled box.
#include "fixture.h"
#include "replybox.h"
#include "visibletext.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <optional>

namespace {

QString byte(int value)
{
    return QString(QChar(char16_t(value)));
}

} // namespace

class ReplyBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsAndShowsEveryByte_data();
    void keepsAndShowsEveryByte();
    void everyByteLooksDifferent();
    void everyShownCharacterHasAGlyph();
    void readableWhileDisabled_data();
    void readableWhileDisabled();
};

void ReplyBoxTest::keepsAndShowsEveryByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF breaks the line") << "12.5\r\nOK\r\n"
                                           << "12.5\nOK\n";
    QTest::newRow("NUL, SOH and ESC by their codes, text after them kept")
        << QString::fromLatin1("A\0B\x01"
                               "C\x1b",
                               6)
        << QStringLiteral("A\u27E800\u27E9B\u27E801\u27E9C\u27E81B\u27E9");
    QTest::newRow("lone CR and lone LF shown, each ending its line")
        << "A\rB\rC\nD" << QStringLiteral("A\u27E80D\u27E9\nB\u27E80D\u27E9\nC\u27E80A\u27E9\nD");
    QTest::newRow("LF CR is two lone ones")
        << "a\n\rb" << QStringLiteral("a\u27E80A\u27E9\n\u27E80D\u27E9\nb");
    QTest::newRow("CR before CR LF") << "a\r\r\nb" << QStringLiteral("a\u27E80D\u27E9\n\nb");
    QTest::newRow("tab, DEL") << QStringLiteral("1\t2\x7f")
                              << QStringLiteral("1\u27E809\u27E92\u27E87F\u27E9");
    QTest::newRow("C1 controls by their code")
        << QString::fromLatin1("x\x80\x85\x9fy")
        << QStringLiteral("x\u27E880\u27E9\u27E885\u27E9\u27E89F\u27E9y");
    QTest::newRow("no-break space and soft hyphen by their code")
        << QString::fromLatin1("1\xa0"
                               "2\xad")
        << QStringLiteral("1\u27E8A0\u27E92\u27E8AD\u27E9");
    QTest::newRow("Latin-1 letters as they are")
        << QStringLiteral("25 \u00B0C \u00E9") << QStringLiteral("25 \u00B0C \u00E9");
    QTest::newRow("empty") << ""
                           << "";
}

// What the box shows is also what a screen reader reads.
void ReplyBoxTest::keepsAndShowsEveryByte()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ReplyBox box;
    box.setText(text);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.toPlainText(), shown);
    QCOMPARE(visibletext::reply(text), shown);
    QCOMPARE(visibletext::replyFrom(shown), text);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible && accessible->textInterface());
    QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), shown);
}

void ReplyBoxTest::everyByteLooksDifferent()
{
    QHash<QString, int> byShown;
    for (int value = 0; value < 256; ++value) {
        const QString shown = visibletext::reply(byte(value));
        QVERIFY2(!shown.isEmpty(), qPrintable(QString::number(value, 16)));
        QVERIFY2(!shown.contains(QChar::ReplacementCharacter), qPrintable(QString::number(value, 16)));
        // A byte that draws nothing visible (a control, a blank other than the space) shows otherwise.
        // A lone CR or LF also ends its line.
        const QString drawn = value == '\r' || value == '\n' ? shown.chopped(1) : shown;
        for (const QChar c : drawn)
            QVERIFY2(
                c == u' ' || (c.isPrint() && !c.isSpace() && c.category() != QChar::Other_Format),
                qPrintable(QStringLiteral("byte %1 shows U+%2").arg(value, 2, 16).arg(c.unicode(), 4, 16)));
        QVERIFY2(!byShown.contains(shown),
                 qPrintable(QStringLiteral("bytes %1 and %2 look alike")
                                .arg(byShown.value(shown), 2, 16)
                                .arg(value, 2, 16)));
        byShown.insert(shown, value);
    }
    // Nor do two replies of two bytes: a code or a picture never reads as other bytes.
    QSet<QString> pairs;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const QString pair = byte(first) + byte(second);
            const QString shown = visibletext::reply(pair);
            if (visibletext::replyFrom(shown) != pair)
                QFAIL(qPrintable(
                    QStringLiteral("bytes %1 %2 do not come back").arg(first, 2, 16).arg(second, 2, 16)));
            pairs.insert(shown);
        }
    }
    QCOMPARE(pairs.size(), 256 * 256);
    QCOMPARE(visibletext::reply(QStringLiteral("\r\n")), QStringLiteral("\n"));
}

// With the font the window's box really uses, fallback fonts included.
void ReplyBoxTest::everyShownCharacterHasAGlyph()
{
    SampleForm form;
    auto *box = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));
    QVERIFY(box);
    const QFont font = box->document()->defaultFont();
    for (int value = 0; value < 256; ++value) {
        const QString shown = visibletext::reply(byte(value)).remove(u'\n');
        QTextLayout layout(shown, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        for (const QGlyphRun &run : runs) {
            for (const quint32 glyph : run.glyphIndexes())
                QVERIFY2(glyph != 0,
                         qPrintable(QStringLiteral("byte %1 (%2) has no glyph in %3")
                                        .arg(value, 2, 16)
                                        .arg(shown, run.rawFont().familyName())));
            glyphs += run.glyphIndexes().size();
        }
        QVERIFY2(glyphs >= shown.size(), qPrintable(QString::number(value, 16)));
    }
}

void ReplyBoxTest::readableWhileDisabled_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("switched"); // to dark, while the window is open
    QTest::newRow("light") << false << false;
    QTest::newRow("dark, Fusion") << true << false;
    QTest::newRow("switched to dark while open") << true << true;
}

// The box is disabled so that it takes no input; its text must still be read
// easily: a contrast of at least 4.5:1, measured on what it draws.
void ReplyBoxTest::readableWhileDisabled()
{
    QFETCH(bool, dark);
    QFETCH(bool, switched);
    std::optional<DarkPalette> palette;
    if (dark && !switched)
        palette.emplace();
    SampleForm form;
    auto *box = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));
    QVERIFY(box);
    QVERIFY(!box->isEnabled());
    box->setText(QString(40, QChar(0x2588))); // full blocks: nothing but the text's colour
    if (switched) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        palette.emplace();
        // The window takes a new palette as its events come.
        QTRY_COMPARE(box->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    }
    const QImage image = box->viewport()->grab().toImage();
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    // The most common colour is the background, the one that stands out most from it the text's.
    QColor background;
    int most = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = QColor(it.key());
        }
    }
    QColor text = background;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (contrast(QColor(it.key()), background) > contrast(text, background))
            text = QColor(it.key());
    QCOMPARE(background.lightnessF() < 0.5, dark); // the box follows the palette
    QVERIFY2(contrast(text, background) >= 4.5,
             qPrintable(QStringLiteral("%1 on %2: %3:1")
                            .arg(text.name(), background.name())
                            .arg(contrast(text, background))));

    // A code's colour on its tint, over the same background.
    box->setText(QStringLiteral("\x85"));
    const QList<QTextLayout::FormatRange> drawn = box->document()->firstBlock().layout()->formats();
    QVERIFY(!drawn.isEmpty());
    const QTextCharFormat code = drawn.first().format;
    const QColor tint = code.background().color();
    const double a = tint.alphaF();
    const QColor under = QColor::fromRgbF(float(a * tint.redF() + (1 - a) * background.redF()),
                                          float(a * tint.greenF() + (1 - a) * background.greenF()),
                                          float(a * tint.blueF() + (1 - a) * background.blueF()));
    const QColor ink = code.foreground().color();
    QVERIFY2(
        contrast(ink, under) >= 4.5,
        qPrintable(
            QStringLiteral("code %1 on %2: %3:1").arg(ink.name(), under.name()).arg(contrast(ink, under))));
}

QTEST_MAIN(ReplyBoxTest)
#include "tst_replybox.moc"
