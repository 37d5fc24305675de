// The window's construction, step by step: its controls, the keyboard's way
// through them, then the handlers behind them.
#include "sampleform.h"
#include "captionedframe.h"
#include "checkwindow.h"
#include "commandentry.h"
#include "portbutton.h"
#include "replybox.h"
#include "replymenu.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

SampleForm::SampleForm(PortNaming naming, NetworkLine network)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      MMC2(std::move(naming), std::move(network)),
      m_watching(MMC2, this)
{
    placeControls();
    setUpFocus();
    connectHandlers();
    Load();
}

SampleForm::~SampleForm() = default;

void SampleForm::setUpFocus()
{
    // Tab visits the entry, the button and the port choice, nothing else. The
    // port choice is one stop, at the checked button; the arrows move inside it.
    for (QLabel *label : {Label1, Label2, Label3, Label4})
        label->setFocusPolicy(Qt::NoFocus);
    Frame1->setFocusPolicy(Qt::NoFocus);
    for (PortButton *button : {COM1, COM2}) {
        button->setFocusPolicy(Qt::ClickFocus);
        connect(button, &QRadioButton::toggled, button, [button](bool checked) {
            button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }
    // A click leaves the keyboard in the entry (see SendCommand_Click); Tab still
    // reaches the button, and Space or Return there sends.
    SendCommand->setFocusPolicy(Qt::TabFocus);
    setTabOrder(SendingCommand, SendCommand);
    setTabOrder(SendCommand, COM1);
    setTabOrder(COM1, COM2);
    SendingCommand->setFocus();
}

void SampleForm::connectHandlers()
{
    connect(COM1, &PortButton::clicked, this, &SampleForm::COM1_Click);
    connect(COM2, &PortButton::clicked, this, &SampleForm::COM2_Click);
    connect(SendCommand, &QPushButton::clicked, this, &SampleForm::SendCommand_Click);
    SendingCommand->installEventFilter(this);
    SendCommand->installEventFilter(this);
    connect(this, &SampleForm::refusedWhileExchanging, this, &QApplication::beep);
    m_replyMenu = std::make_unique<ReplyMenu>(*this, *RecievingData, MMC2.recorder());
    setUpWatch();
    setUpCheck();
    setUpPortMenus();
}
