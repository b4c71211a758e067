/*
 * Sends each message either to an installed handler or to a modal QMessageBox, and turns the
 * result into an Answer. inform and confirm are fixed forms of message, so they reach the handler
 * too. The handler and the default caption are shared by the whole process.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {
namespace {

QString &defaultCaption()
{
    static QString caption;
    return caption;
}

// Empty until one is set, and an empty function means that real boxes open.
MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}

}  // namespace

void setDefaultCaption(const QString &caption)
{
    defaultCaption() = caption;
}

void setMessageHandler(MessageHandler h)
{
    handler() = std::move(h);
}

Answer message(QWidget *parent, const QString &text, const QString &caption, Icon icon, Buttons buttons)
{
    // The caption is settled before the branch, so a handler sees the same one as the user would.
    MessageRequest request{text, caption.isEmpty() ? defaultCaption() : caption, icon, buttons};
    if (handler())
        return handler()(request);

    QMessageBox box(parent);
    box.setWindowTitle(request.caption);
    box.setText(text);
    // Left to itself Qt guesses the format and would render a text that looks like HTML as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Any other result counts as Ok where that is the only button, otherwise as Cancel, even
        // for YesNo.
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

void inform(QWidget *parent, const QString &text, const QString &caption)
{
    message(parent, text, caption, Icon::None, Buttons::Ok);
}

bool confirm(QWidget *parent, const QString &text, const QString &caption)
{
    // Only Yes confirms: a handler that answers Ok to everything makes this return false.
    return message(parent, text, caption, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

}  // namespace ui
