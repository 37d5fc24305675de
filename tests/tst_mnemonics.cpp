// Every mnemonic (the Alt key of an underlined letter) names one control in
// its window or one item in its menu, in English and in every language the
// program is translated into: a clash leaves a control out of reach of its
// key, and a new translation must not bring one. A window the program comes
// to open is opened here too.
#include "fixture.h"
#include "portbutton.h"
#include "replybox.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <map>
#include <memory>

namespace {

// What clashes among `texts`: "Alt+H: "&Hold view", "S&how:"", one a line.
QStringList clashes(const QString &where, const QStringList &texts)
{
    std::map<QString, QStringList> byKey;
    for (const QString &text : texts) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            byKey[key.toString(QKeySequence::PortableText)] << QLatin1Char('"') + text + QLatin1Char('"');
    }
    QStringList found;
    for (const auto &[key, holders] : byKey) {
        if (holders.size() > 1)
            found << QStringLiteral("%1: %2: %3").arg(where, key, holders.join(QStringLiteral(", ")));
    }
    return found;
}

// The texts that carry a mnemonic in a window: its buttons, labels of a
// control and group boxes, as far as they are shown; a window of its own
// within it counts for itself.
QStringList mnemonicTexts(QWidget *window)
{
    QStringList texts;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            texts << label->text();
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
    }
    return texts;
}

QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator() && action->isVisible())
            texts << action->text();
    }
    return texts;
}

QWidget *topLevel(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    }
    return nullptr;
}

// The menu that opens as the program opens it, checked and closed.
QStringList menuClashes(const QString &where, const std::function<void()> &open)
{
    open();
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor(
            [&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }))
        return {where + QStringLiteral(": did not open")};
    const QStringList found = clashes(where, actionTexts(*menu));
    menu->close();
    return found;
}

} // namespace

class MnemonicsTest : public QObject
{
    Q_OBJECT

private slots:
    void uniqueInEachWindowAndMenu_data();
    void uniqueInEachWindowAndMenu();
};

void MnemonicsTest::uniqueInEachWindowAndMenu_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    // Every translation built into the program.
    for (const QString &file : QDir(QStringLiteral(":/translations")).entryList({QStringLiteral("*.qm")})) {
        const QString language = file.section(QLatin1Char('_'), -1).section(QLatin1Char('.'), 0, 0);
        QTest::newRow(qPrintable(language)) << language;
    }
}

void MnemonicsTest::uniqueInEachWindowAndMenu()
{
    QFETCH(QString, language);
    const QLocale locale(language);
    QLocale::setDefault(locale);
    // The program's texts and Qt's own, as the program installs them.
    std::vector<std::unique_ptr<QTranslator>> translators;
    const std::pair<QString, QString> sources[] = {
        {QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("sample-program"), QStringLiteral(":/translations")}};
    for (const auto &[name, folder] : sources) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.get());
            translators.push_back(std::move(translator));
        }
    }
    const auto uninstall = qScopeGuard([&translators] {
        for (const auto &translator : translators)
            QCoreApplication::removeTranslator(translator.get());
        QLocale::setDefault(QLocale::c());
    });
    if (language != QLatin1String("en"))
        QVERIFY2(translators.size() == 2 || translators.size() == 1,
                 "the program's translation did not load");

    WiredWindow w;
    w.port1.setResponder(echoOk);
    QVERIFY(showActive(w.form));
    QStringList found = clashes(QStringLiteral("the program's window"), mnemonicTexts(&w.form));
    found << menuClashes(QStringLiteral("the reply box's menu"), [&w] {
        auto *box = w.control<ReplyBox>("RecievingData");
        QTest::mouseClick(w.form.windowHandle(), Qt::RightButton, {}, box->geometry().center());
    });
    found << menuClashes(QStringLiteral("the port menu"), [&w] {
        auto *port = w.control<PortButton>("COM1");
        emit port->customContextMenuRequested(port->rect().center());
    });

    w.form.findChild<QAction *>(QStringLiteral("ShowTranscript"))->trigger();
    QTRY_VERIFY(topLevel("Transcript"));
    found << clashes(QStringLiteral("the transcript"), mnemonicTexts(topLevel("Transcript")));

    // The watch, stopped and running: its button's text changes. Only a
    // query opens one.
    w.control<QLineEdit>("SendingCommand")->setText(QStringLiteral("Q:TEMP"));
    w.control<QWidget>("SendingCommand")->setFocus();
    w.form.findChild<QAction *>(QStringLiteral("WatchQuery"))->trigger();
    QTRY_VERIFY(topLevel("Watch"));
    QWidget *watch = topLevel("Watch");
    found << clashes(QStringLiteral("the watch"), mnemonicTexts(watch));
    auto *startStop = watch->findChild<QPushButton *>(QStringLiteral("WatchStartStop"));
    startStop->click();
    found << clashes(QStringLiteral("the watch, running"), mnemonicTexts(watch));
    startStop->click();

    // The network port dialog, the port menu's last item.
    auto *port = w.control<PortButton>("COM1");
    emit port->customContextMenuRequested(port->rect().center());
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QAction *network = menu->actions().constLast();
    menu->close();
    network->trigger();
    QInputDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = w.form.findChild<QInputDialog *>(QStringLiteral("NetworkPortDialog"))));
    QTRY_VERIFY(dialog->isVisible());
    found << clashes(QStringLiteral("the network port dialog"), mnemonicTexts(dialog));
    dialog->reject();

    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_MAIN(MnemonicsTest)
#include "tst_mnemonics.moc"
