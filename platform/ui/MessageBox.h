#pragma once
// Every message box of the program goes through here, so that tests can answer or record them
// instead of blocking on a modal window.

#include <QString>
#include <functional>

class QWidget;

namespace ui {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageRequest {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

// The caption used when a call gives none (the application title).
void setDefaultCaption(const QString &caption);

// Shows a message and returns the user's answer.
Answer message(QWidget *parent, const QString &text, const QString &caption = {}, Icon icon = Icon::None,
               Buttons buttons = Buttons::Ok);

// A message with only "OK" (the plain information box).
void inform(QWidget *parent, const QString &text, const QString &caption = {});

// Yes or No.
bool confirm(QWidget *parent, const QString &text, const QString &caption = {});

// Test seam: while a handler is installed no window opens; the handler sees each request and
// gives the answer.
using MessageHandler = std::function<Answer(const MessageRequest &)>;
void setMessageHandler(MessageHandler handler);

}  // namespace ui
