/*
 * Keeps two replaceable callbacks, one that picks recipients and one that confirms a password, and
 * forwards each request to whichever is installed. As long as none is set a request counts as
 * refused: no recipients, no confirmation.
 */
#include "client/records/forms/RecordChoosers.h"

#include "client/core/StaffDirectory.h"
#include "client/core/forms/TfrmFriend.h"
#include "client/core/forms/TfrmValidate.h"

namespace records_ui {

namespace {

RecipientChooser chooser;
PasswordPrompt prompt;

}  // namespace

void SetRecipientChooser(RecipientChooser c)
{
    chooser = std::move(c);
}

void SetPasswordPrompt(PasswordPrompt p)
{
    prompt = std::move(p);
}

void UseStaffDialogs()
{
    SetRecipientChooser([](QWidget *parent) -> std::optional<RecipientChoice> {
        TfrmFriend chooser(parent);
        if (chooser.exec() != QDialog::Accepted)
            return std::nullopt;
        RecipientChoice choice;
        // Bounded by the list's size as well, so a larger count can't read past the end of
        // Recipients.
        for (int i = 0; i < chooser.SelectedCount && i < int(Recipients.size()); ++i)
            choice.ips << Recipients[size_t(i)].IP;
        choice.checkerText = chooser.CheckerText;
        return choice;
    });
    SetPasswordPrompt([](QWidget *) { return TfrmValidate::instance()->exec() == QDialog::Accepted; });
}

std::optional<RecipientChoice> ChooseRecipients(QWidget *parent)
{
    return chooser ? chooser(parent) : std::nullopt;
}

bool ConfirmPassword(QWidget *parent)
{
    return prompt && prompt(parent);
}

QString CheckerOf(const RecipientChoice &choice)
{
    // Drops the closing ";": "(Sales)Ann;(Stock)Bob;" gives "(Sales)Ann;(Stock)Bob". Empty text
    // stays empty.
    return choice.checkerText.left(choice.checkerText.size() - 1);
}

}  // namespace records_ui
