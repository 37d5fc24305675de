// The port buttons' menu: what each port stands for in this session, a serial
// device the system has now or a network port. Nothing here runs an event
// loop of its own: an exchange may be open meanwhile.
#include "portbutton.h"
#include "porttarget.h"
#include "sampleform.h"
#include "warningbox.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QWindow>

void SampleForm::standFor(qint16 portNumber, const QString &what)
{
    m_given[portNumber] = what;
    MMC2.standFor(portNumber, what);
}

void SampleForm::setUpPortMenus()
{
    for (PortButton *button : {COM1, COM2}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // The Menu key and Shift+F10 ask for it too (see LoopGuard).
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint &where) { PortMenu(button, where); });
    }
}

void SampleForm::PortMenu(PortButton *button, const QPoint &where)
{
    const auto number = qint16(PortChoice->id(button));
    const QString now = MMC2.standsFor(number);
    const QString usual = MMC2.usualPath(number);
    const auto given = m_given.find(number);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PortMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // One of them is what the port stands for, ticked; each of them once.
    auto *choices = new QActionGroup(menu);
    QStringList offered;
    QAction *ticked = nullptr;
    const auto choice = [&](const QString &text, const QString &what) {
        if (offered.contains(what))
            return;
        offered << what;
        QAction *action = menu->addAction(text, this, [this, button, number, what] {
            MMC2.standFor(number, what);
            button->click();
        });
        action->setCheckable(true);
        action->setChecked(what == now);
        choices->addAction(action);
        if (what == now)
            ticked = action;
    };
    menu->addSection(tr("Serial Port %1 stands for").arg(number));
    // The way back to where the session started, whatever was chosen since.
    if (given != m_given.end() && given->second != usual)
        choice(tr("As given at start, %1").arg(given->second), given->second);
    choice(tr("Its usual device, %1").arg(usual), usual);
    for (const SystemPort &port : MMC2.portsNow())
        choice(port.description.isEmpty() ? port.path : tr("%1 (%2)").arg(port.path, port.description),
               port.path);
    // A network port typed earlier, an alias, a device that is gone.
    choice(now, now);
    menu->addSeparator();
    menu->addAction(tr("&Network Port (RFC 2217)..."), this,
                    [this, button, number] { askForNetworkPort(button, number); });
    menu->popup(button->mapToGlobal(where));
    // Opened at the ticked one: the keyboard starts there, and a screen reader
    // says it, ticked, as the menu opens. Once the menu has the keyboard: Qt
    // tells a screen reader then that the window is active, which Orca would
    // say after the entry, and stay there.
    connect(
        qGuiApp, &QGuiApplication::focusWindowChanged, menu,
        [menu, ticked](QWindow *focused) {
            if (focused == menu->windowHandle())
                menu->setActiveAction(ticked);
        },
        Qt::QueuedConnection);
}

void SampleForm::askForNetworkPort(PortButton *button, qint16 number)
{
    auto *dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("NetworkPortDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Serial Port %1").arg(number));
    dialog->setLabelText(tr("The serial server's port, as rfc2217://HOST:PORT.\n"
                            "RFC 2217 is neither authenticated nor encrypted."));
    const QString now = MMC2.standsFor(number);
    dialog->setTextValue(isNetworkPort(now) ? now : QStringLiteral("rfc2217://"));
    connect(dialog, &QInputDialog::textValueSelected, this, [this, button, number](const QString &text) {
        QString error;
        const QString what = text.trimmed();
        const std::optional<QString> target = isNetworkPort(what) ? portTarget(what, error) : std::nullopt;
        if (!target) {
            openWarning(this,
                        error.isEmpty() ? tr("\"%1\" is not a network port: give it as "
                                             "rfc2217://HOST:PORT.")
                                              .arg(what)
                                        : error);
            return;
        }
        MMC2.standFor(number, *target);
        button->click();
    });
    dialog->open();
    // What is there is to be completed, not typed over.
    if (auto *edit = dialog->findChild<QLineEdit *>()) {
        edit->deselect();
        edit->end(false);
    }
}
