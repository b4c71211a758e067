#pragma once
// The two small dialogs every record page and dialog asks: the recipient chooser (who gets a
// record, who must sign it) and the password prompt before a destructive command. The pages
// reach them through these calls, so that tests can answer them.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace records_ui {

// What the recipient chooser hands back after "OK".
struct RecipientChoice {
    QStringList ips;      // the IPs of the chosen colleagues, in list order
    QString checkerText;  // each chosen entry as "(" department ")" name ";"
};

// Runs the chooser modally; nothing when it did not end with "OK".
using RecipientChooser = std::function<std::optional<RecipientChoice>(QWidget *parent)>;
// Runs the password prompt modally; true when it ended with "OK" (the right password).
using PasswordPrompt = std::function<bool(QWidget *parent)>;

void SetRecipientChooser(RecipientChooser chooser);
void SetPasswordPrompt(PasswordPrompt prompt);
// The program's: TfrmFriend "velbo address book" and the one TfrmValidate "Authentication".
void UseStaffDialogs();

std::optional<RecipientChoice> ChooseRecipients(QWidget *parent);
bool ConfirmPassword(QWidget *parent);

// The approvers for the `checker` column: the checker text without its last character.
QString CheckerOf(const RecipientChoice &choice);

}  // namespace records_ui
