// The command entry: its recall of sent commands, hidden characters shown as
// codes and sent as their bytes, editing and undo around them, line breaks
// refused, and its bound of one command.
#include "language.h"
#include "visibletext.h"
#include "windowevents.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

// Drives the window's command entry with keys, pastes, drops and the send button, and checks what
// it shows against the bytes a simulated serial device receives. The path under test runs from raw
// text, through its visible form with four-character codes for hidden characters, to composed
// Latin-1 bytes ended by CR LF, and back again through the recall of sent commands. A test builds
// its own window and device for each data row, so no history, undo steps or received bytes carry
// over. The tool tip belongs to the whole application, so the test of the entry's bound clears it
// before it looks for one.
class WindowEntryTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first to fill a table, then runs the slot of the same
    // name once per row. The two names must stay in step, or the test finds no data to fetch.
    void upAndDownRecallSentCommands_data();
    void upAndDownRecallSentCommands();
    void lineBreakIsRefusedBeforeThePortOpens_data();
    void lineBreakIsRefusedBeforeThePortOpens();
    void hiddenCharactersShowAndGoOutAsTheirBytes_data();
    void hiddenCharactersShowAndGoOutAsTheirBytes();
    void editingAroundCodes_data();
    void editingAroundCodes();
    void aHiddenCharacterComesInAsOneStepToUndo_data();
    void aHiddenCharacterComesInAsOneStepToUndo();
    void entryHoldsNoMoreThanACommand_data();
    void entryHoldsNoMoreThanACommand();

private:
    SystemLanguage m_language;
};

void WindowEntryTest::upAndDownRecallSentCommands_data()
{
    // Commands sent with the button, then steps in the entry: "Up", "Down" or
    // "type:<text>", with the entry's text after each.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("steps");
    // Runs parallel to "steps": the test reads after.at(i) for step i, so both lists of a row need
    // the same length.
    QTest::addColumn<QStringList>("after");
    // The entry still holds Q:POS after the send, so an Up that stopped there would seem to do
    // nothing. The second Up and the second Down show that both ends hold still rather than wrap
    // round.
    QTest::newRow("Up after a send skips the command still in the entry")
        << QStringList{"MOVE 1", "Q:POS"} << QStringList{"Up", "Up", "Down", "Down"}
        << QStringList{"MOVE 1", "MOVE 1", "Q:POS", "Q:POS"};
    // Were the repeats kept, the first Up would skip one B and stop at another. Going straight to
    // A shows that the three sends of B left one entry.
    QTest::newRow("a repeat of the last command is remembered once")
        << QStringList{"A", "B", "B", "B"} << QStringList{"Up", "Up", "Down"} << QStringList{"A", "A", "B"};
    // Only a repeat of the command just before is dropped. The history here is A, B, A, so Up
    // gives B and then A; had the second A replaced the first, the second Up would have nothing
    // older than B to show.
    QTest::newRow("an earlier command sent again is remembered again")
        << QStringList{"A", "B", "A"} << QStringList{"Up", "Up", "Up"} << QStringList{"B", "A", "A"};
    // The empty line in the entry differs from the last remembered command, so the first Up shows
    // A instead of skipping it. Down then returns to the empty line.
    QTest::newRow("empty commands are not remembered")
        << QStringList{"A", "", ""} << QStringList{"Up", "Up", "Down"} << QStringList{"A", "A", ""};
    QTest::newRow("an empty command between two is not remembered")
        << QStringList{"A", "", "B"} << QStringList{"Up", "Up"} << QStringList{"A", "A"};
    // Typing goes on from the B left by the send, which makes BHO. That is no longer the last
    // command, so the first Up stops at B, and Down past the newest command brings BHO back.
    QTest::newRow("the line being typed comes back with Down")
        << QStringList{"A", "B"} << QStringList{"type:HO", "Up", "Up", "Down", "Down", "Down"}
        << QStringList{"BHO", "B", "A", "B", "BHO", "BHO"};
    // Changing a recalled command makes it the line being typed: Down leaves BX alone, and the
    // next Up starts again from the newest command, C, not from the place where B was found.
    QTest::newRow("edit then Down keeps the edit")
        << QStringList{"A", "B", "C"} << QStringList{"Up", "type:X", "Down", "Up", "Up"}
        << QStringList{"B", "BX", "BX", "C", "B"};
}

void WindowEntryTest::upAndDownRecallSentCommands()
{
    QFETCH(QStringList, sent);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, after);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    auto *entry = w.control<CommandEntry>("SendingCommand");
    auto *button = w.control<QPushButton>("SendCommand");
    // A send leaves its command in the entry, so the steps below start with the last string of
    // `sent` still there and the history already built.
    for (const QString &command : sent) {
        entry->setText(command);
        button->click();
    }

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step.startsWith(u"type:"))
            QTest::keyClicks(entry, step.mid(5));
        else
            QTest::keyClick(entry, step == u"Up" ? Qt::Key_Up : Qt::Key_Down);
        // The text is checked after each step, so a failure names the first step that went wrong,
        // counted from 1, and not just a wrong end state.
        QVERIFY2(
            entry->text() == after.at(i),
            qPrintable(QStringLiteral("after %1 (step %2): \"%3\"").arg(step).arg(i + 1).arg(entry->text())));
    }
}

void WindowEntryTest::lineBreakIsRefusedBeforeThePortOpens_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // in the entry
    // The expected texts are built with code(), the visible form of one character, so each line
    // break is expected as a code of its own: CR LF gives two.
    const QString cr = code(u'\r');
    const QString lf = code(u'\n');
    QTest::newRow("pasted CR LF") << Input::Pasted << "Q:POS\r\nMOVE 500"
                                  << "Q:POS" + cr + lf + "MOVE 500";
    QTest::newRow("pasted LF") << Input::Pasted << "MOVE 1\nMOVE 2"
                               << "MOVE 1" + lf + "MOVE 2";
    QTest::newRow("pasted CR at the end") << Input::Pasted << "MOVE 1\r"
                                          << "MOVE 1" + cr;
    // One key event carries the whole text, line break included, so the break arrives as text and
    // not as a press of Return, which would send.
    QTest::newRow("typed in one key event") << Input::OneKeyEvent << "Q:POS\nMOVE 500"
                                            << "Q:POS" + lf + "MOVE 500";
    QTest::newRow("dropped") << Input::Dropped << "STOP\r\nGO"
                             << "STOP" + cr + lf + "GO";
}

// Port 2 does not exist: the refusal must come before any attempt to open it.
void WindowEntryTest::lineBreakIsRefusedBeforeThePortOpens()
{
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Declared before the form because the form's callback holds a reference to it; locals are
    // destroyed in reverse order, so the device outlives the form.
    SimulatedDevice port1;
    port1.setResponder(echoOk);
    SampleForm form([&port1](qint16 number) {
        return number == 1 ? port1.path() : QStringLiteral("/dev/no-such-serial-port");
    });
    QVERIFY(showActive(form));
    auto *entry = form.findChild<CommandEntry *>(QStringLiteral("SendingCommand"));
    auto *reply = form.findChild<ReplyBox *>(QStringLiteral("RecievingData"));
    enter(entry, input, text);
    QCOMPARE(entry->text(), shown); // the line break is there to see

    const QString said = dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(said.contains(QStringLiteral("line break")) && said.contains(QStringLiteral("two commands")),
             qPrintable(said));
    // A message about the missing port would mean the form had tried to open it before looking at
    // the command.
    QVERIFY2(!said.contains(QStringLiteral("does not exist")), qPrintable(said));
    QCOMPARE(entry->text(), shown); // left for the operator to mend
    QCOMPARE(reply->text(), QString());

    // Nor on the other port; the next plain command is the first thing the device gets.
    form.findChild<QRadioButton *>(QStringLiteral("COM1"))->click();
    // The same text is refused again with a port that does exist, so the refusal does not depend
    // on the state of the port.
    QVERIFY(!dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); }).isEmpty());
    entry->setText(QStringLiteral("Q:1"));
    // Sent to the missing port, it would fail with a dialog: closed, not waited on.
    const auto unexpected = dialogsClosedDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(unexpected.empty(), qPrintable(textsOf(unexpected)));
    QCOMPARE(reply->text(), QStringLiteral("Q:1 ok\r\n"));
    // An exact match on all that was received: any part of the refused text sent by the Return
    // before would stand in front of Q:1.
    QCOMPARE(port1.received(), QByteArray("Q:1\r\n"));
    // The refused command was not remembered.
    entry->clear();
    // The first Up recalls Q:1 into the cleared entry. The second looks for something older, and
    // would bring up the refused command had it been kept.
    QTest::keyClick(entry, Qt::Key_Up);
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("Q:1"));
}

void WindowEntryTest::hiddenCharactersShowAndGoOutAsTheirBytes_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // in the entry, and in the reply box as the command sent
    QTest::addColumn<QByteArray>("line");
    // The literals are split because a \x escape takes in every hex digit after it: "\x1b1" would
    // be one character, not ESC followed by 1.
    QTest::newRow("escape, DEL and SOH") << Input::Pasted
                                         << QStringLiteral("SET\x1b"
                                                           "1\x7f"
                                                           "0\x01")
                                         << "SET" + code(0x1B) + "1" + code(0x7F) + "0" + code(0x01)
                                         << QByteArray("SET\x1b"
                                                       "1\x7f"
                                                       "0\x01\r\n");
    QTest::newRow("tab") << Input::Pasted << "A\tB"
                         << "A" + code(u'\t') + "B" << QByteArray("A\tB\r\n");
    QTest::newRow("C1 control NEL") << Input::Pasted << QStringLiteral("A\u0085B") << "A" + code(0x85) + "B"
                                    << QByteArray("A\x85"
                                                  "B\r\n");
    QTest::newRow("no-break space") << Input::Pasted
                                    << QStringLiteral("1\u00A0"
                                                      "2")
                                    << "1" + code(0xA0) + "2"
                                    << QByteArray("1\xa0"
                                                  "2\r\n");
    QTest::newRow("soft hyphen") << Input::Pasted
                                 << QStringLiteral("AB\u00AD"
                                                   "C")
                                 << "AB" + code(0xAD) + "C"
                                 << QByteArray("AB\xad"
                                               "C\r\n");
    // Here the entry and the line differ: the entry keeps e and its combining accent as two
    // characters, while the device gets the single composed byte E9. Nothing is hidden, so no code
    // appears.
    QTest::newRow("decomposed e acute, composed on the line")
        << Input::Pasted << QStringLiteral("T=e\u0301") << QStringLiteral("T=e\u0301")
        << QByteArray("T=\xe9\r\n");
    // The degree sign is printable, so it stays as it is and goes out as byte B0; only the form
    // feed becomes a code.
    QTest::newRow("Latin-1 and a form feed")
        << Input::Pasted << QStringLiteral("T=25\u00B0\f") << QStringLiteral("T=25\u00B0") + code(0x0C)
        << QByteArray("T=25\xb0\f\r\n");
    QTest::newRow("one key event with a tab") << Input::OneKeyEvent << "X\tY"
                                              << "X" + code(u'\t') + "Y" << QByteArray("X\tY\r\n");
    // The lengths are given because a NUL would otherwise end the literal: 3 characters for the
    // text, and 5 bytes for the line with its CR LF.
    QTest::newRow("dropped NUL") << Input::Dropped << QString::fromLatin1("A\0B", 3) << "A" + code(0) + "B"
                                 << QByteArray("A\0B\r\n", 5);
    // Codes typed by hand, in either case, stand for their characters too.
    QTest::newRow("a code typed in lower case") << Input::OneKeyEvent
                                                << QStringLiteral("SET\u27E81b\u27E9"
                                                                  "1")
                                                << "SET" + code(0x1B) + "1"
                                                << QByteArray("SET\x1b"
                                                              "1\r\n");
    // Three codes with nothing between them must each be read on their own. The entry shows them
    // as code() writes them, whichever case they were pasted in.
    QTest::newRow("codes pasted in both cases")
        << Input::Pasted << QStringLiteral("\u27E87f\u27E9\u27E8A0\u27E9\u27E8aD\u27E9")
        << code(0x7F) + code(0xA0) + code(0xAD) << QByteArray("\x7f\xa0\xad\r\n");
}

// What the entry shows, what it recalls, what the device gets and what the
// reply box shows of the command sent all agree.
void WindowEntryTest::hiddenCharactersShowAndGoOutAsTheirBytes()
{
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QByteArray, line);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    enter(entry, input, text);
    QCOMPARE(entry->text(), shown);
    QCOMPARE(entry->cursorPosition(), int(shown.size())); // after what came in

    // A hidden character is drawn otherwise than a blank in its place would be.
    const QString blanked = QString(text).replace(
        QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f-\\xa0\\xad]")), QStringLiteral(" "));
    if (blanked != text) {
        const QImage drawn = entry->grab().toImage();
        // Its code stands on the tint codes have.
        const QColor link = entry->palette().color(QPalette::Link);
        const QColor base = entry->palette().color(QPalette::Base);
        // One part of the upper colour to three of the lower, in whole numbers. With a link colour
        // of 0, 0, 255 on a white base, the tint is 191, 191, 255.
        const auto blend = [](int over, int under) { return (over + 3 * under) / 4; };
        const QColor tint(blend(link.red(), base.red()), blend(link.green(), base.green()),
                          blend(link.blue(), base.blue()));
        bool tinted = false;
        for (int y = 0; y < drawn.height() && !tinted; ++y)
            for (int x = 0; x < drawn.width() && !tinted; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // The differences of the three channels are added up, and a sum of 6 still counts
                // as the tint, which leaves room for rounding in the drawing. The first match ends
                // both loops.
                tinted = std::abs(c.red() - tint.red()) + std::abs(c.green() - tint.green())
                        + std::abs(c.blue() - tint.blue())
                    <= 6;
            }
        QVERIFY2(tinted, qPrintable(QStringLiteral("no %1 in the entry").arg(tint.name())));
        entry->setText(blanked);
        QVERIFY(entry->grab().toImage() != drawn);
        entry->clear();
        // The blanked text replaced the input for the comparison, so the input is entered again by
        // the same route before it is sent.
        enter(entry, input, text);
    }

    QString said = dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(said.isEmpty(), qPrintable(said));
    // The bytes reach the device through the event loop, so the comparison is retried until they
    // arrive or the time runs out.
    QTRY_COMPARE(w.port2.received(), line);
    // No responder is set on this device, so the command is all the reply box has to show.
    QCOMPARE(w.control<ReplyBox>("RecievingData")->toPlainText(), shown);

    // Recalled, it shows and sends the same again.
    entry->clear();
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), shown);
    said = dialogDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(said.isEmpty(), qPrintable(said));
    // received() holds everything since the window was made, so the second send adds the same line
    // once more.
    QTRY_COMPARE(w.port2.received(), line + line);
}

void WindowEntryTest::editingAroundCodes_data()
{
    // The entry set to `text` with the cursor at `cursor`, then `steps`:
    // "paste:<text>", "type:<text>", "Backspace" or "Delete".
    QTest::addColumn<QString>("text");
    // Counted in the text as shown, where a code takes four characters. In A, ESC, B the code
    // fills positions 1 to 4, so 5 is just after it and 1 just before.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");
    const QString tab = code(u'\t');
    const QString esc = code(0x1B);
    // The tab pasted at 3 becomes four characters and moves the cursor to 7; X then lands at 7 and
    // leaves it at 8. A cursor left inside or before the code would put X in the wrong place.
    QTest::newRow("pasted in the middle, typed on after it")
        << "SET 1" << 3 << QStringList{"paste:\t", "type:X"} << "SET" + tab + "X 1" << 8;
    QTest::newRow("Backspace after a code removes all of it") << "A\x1b"
                                                                 "B"
                                                              << 5 << QStringList{"Backspace"} << "AB" << 1;
    QTest::newRow("Delete before a code removes all of it") << "A\x1b"
                                                               "B"
                                                            << 1 << QStringList{"Delete"} << "AB" << 1;
    QTest::newRow("Backspace elsewhere removes one character")
        << "AB\x1b" << 2 << QStringList{"Backspace"} << "A" + esc << 1;
    // Position 4 lies between the B and the closing bracket of the code. Only the B goes, and what
    // is left stays as plain characters instead of turning back into something hidden.
    QTest::newRow("Backspace inside a code breaks it, visibly")
        << "A\x1b" << 4 << QStringList{"Backspace"} << QStringLiteral("A\u27E81\u27E9") << 3;
}

void WindowEntryTest::editingAroundCodes()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(text);
    entry->setCursorPosition(cursor);
    for (const QString &step : steps) {
        if (step.startsWith(u"paste:"))
            enter(entry, Input::Pasted, step.mid(6));
        else if (step.startsWith(u"type:"))
            QTest::keyClicks(entry, step.mid(5));
        else
            QTest::keyClick(entry, step == u"Backspace" ? Qt::Key_Backspace : Qt::Key_Delete);
    }
    QCOMPARE(entry->text(), after);
    QCOMPARE(entry->cursorPosition(), cursorAfter);
}

void WindowEntryTest::aHiddenCharacterComesInAsOneStepToUndo_data()
{
    QTest::addColumn<QString>("before"); // typed first
    QTest::addColumn<int>("selected");   // characters selected at its end
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("undone"); // after one Undo
    QTest::newRow("a paste after typing") << "SET " << 0 << Input::Pasted << "A\tB"
                                          << "SET A" + code(u'\t') + "B"
                                          << "SET ";
    // Undo must bring back the replaced 5 as well as take out the code, both in the same step.
    QTest::newRow("a paste in place of a selection")
        << "SET 5" << 1 << Input::Pasted << QStringLiteral("\x1b") << "SET " + code(0x1B) << "SET 5";
    // Neither part is a code by itself; the paste completes one. Undo returns to the unfinished
    // part and must not take that away too.
    QTest::newRow("a paste of a code's last characters")
        << QStringLiteral("\u27E81") << 0 << Input::Pasted << QStringLiteral("b\u27E9") << code(0x1B)
        << QStringLiteral("\u27E81");
    // Typed text joins the typing before it in a single step, unlike a paste, so one Undo empties
    // the entry.
    QTest::newRow("typed in one key event, one step with the typing")
        << "SET" << 0 << Input::OneKeyEvent << "X\tY"
        << "SETX" + code(u'\t') + "Y" << QString();
    QTest::newRow("dropped") << QString() << 0 << Input::Dropped << QString::fromLatin1("A\0B", 3)
                             << "A" + code(0) + "B" << QString();
}

// A paste that holds a hidden character is one step to undo and to redo, as
// any other paste, though the entry turns it into codes.
void WindowEntryTest::aHiddenCharacterComesInAsOneStepToUndo()
{
    QFETCH(QString, before);
    QFETCH(int, selected);
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, undone);
    WiredWindow w;
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    // Entered as a key event, not with setText(), so that it is part of the undo history: one row
    // expects Undo to take this text away together with what follows.
    if (!before.isEmpty())
        enter(entry, Input::OneKeyEvent, before); // typed
    // Selects the last characters of `before`: with "SET 5" and 1 selected, the selection starts
    // at 4 and covers the 5.
    if (selected > 0)
        entry->setSelection(int(before.size()) - selected, selected);

    enter(entry, input, text);
    QCOMPARE(entry->text(), shown);
    QTest::keySequence(entry, QKeySequence::Undo);
    QCOMPARE(entry->text(), undone);
    QTest::keySequence(entry, QKeySequence::Redo);
    QCOMPARE(entry->text(), shown);
    // Undone a second time to show that Redo also put the text back as a single step.
    QTest::keySequence(entry, QKeySequence::Undo);
    QCOMPARE(entry->text(), undone);
}

void WindowEntryTest::entryHoldsNoMoreThanACommand_data()
{
    // What the entry holds, then what comes in, and whether it is taken.
    QTest::addColumn<QString>("before");
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    // Each tab is shown as four characters, so these would fill 40,000 in the entry.
    const QString tabs(10'000, QLatin1Char('\t'));
    QTest::newRow("ten thousand tabs, whose codes would pass the entry's own cap")
        << "SET " << Input::Pasted << tabs << false;
    QTest::newRow("a paste of 100 KB")
        << QString() << Input::Pasted << QString(100'000, QLatin1Char('x')) << false;
    QTest::newRow("one character more than a command can have")
        << QString(510, QLatin1Char('m')) << Input::OneKeyEvent << "m" << false;
    // 505 and 6 make 511, one over the bound. None of the six may be taken, even though five would
    // fit.
    QTest::newRow("dropped, one more")
        << QString(505, QLatin1Char('m')) << Input::Dropped << QString(6, QLatin1Char('\x1b')) << false;
    // The bound counts characters sent, not characters shown: 4 and 506 make exactly 510, though
    // the entry then displays 2,028.
    QTest::newRow("codes to the last character a command can have")
        << "SET " << Input::Pasted << QString(506, QLatin1Char('\t')) << true;
    // The ten pairs of letter and accent make 520 characters as pasted, but 510 once composed, so
    // the bound has to be measured on the composed text.
    QTest::newRow("letters and accents apart, composed within it")
        << QString(500, QLatin1Char('m')) << Input::Pasted
        << QString(10, QLatin1Char('e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301")) << true;
}

// The entry never holds more than the longest command that can be sent (the
// transmit buffer less CR LF), so that nothing is cut off unseen, nor a code
// cut in two: what would make it longer is refused whole, and said.
void WindowEntryTest::entryHoldsNoMoreThanACommand()
{
    QFETCH(QString, before);
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    WiredWindow w;
    w.port2.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    auto *entry = w.control<CommandEntry>("SendingCommand");
    entry->setText(before);
    entry->setCursorPosition(int(before.size()));
    QToolTip::hideText();
    // hideText() may take effect only after a moment. Without the wait, a tip left from an earlier
    // row could pass for the one expected below.
    QTRY_VERIFY(!QToolTip::isVisible());

    enter(entry, input, text);

    if (!taken) {
        QCOMPARE(entry->text(), before);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("at most 510 characters")),
                 qPrintable(QToolTip::text()));
        // A refused row ends here, since the rest sends the full command and expects no dialog.
        return;
    }
    QCOMPARE(entry->text(), visibletext::command(before + text));
    QVERIFY(!QToolTip::isVisible());
    // And it goes out whole.
    const auto dialogs = dialogsClosedDuring([entry] { QTest::keyClick(entry, Qt::Key_Return); });
    QVERIFY2(dialogs.empty(), qPrintable(textsOf(dialogs)));
    // Builds the expected bytes without the window's help: compose, turn into Latin-1, add CR LF.
    // Composing has to come first, because a combining accent has no Latin-1 byte.
    const QByteArray line = (before + text).normalized(QString::NormalizationForm_C).toLatin1() + "\r\n";
    // Checks the data as much as the code: a row that is taken must come to exactly 510 characters
    // once composed, plus CR LF, or it does not test the limit.
    QCOMPARE(line.size(), 512);
    QTRY_COMPARE(w.port2.received(), line);
}

// The macro supplies main() with the application object that widgets need. The class with Q_OBJECT
// is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(WindowEntryTest)
#include "tst_windowentry.moc"
