#include "client/records/forms/RecordChoosers.h"

namespace records_ui {

namespace {

RecipientChooser &chooser()
{
    static RecipientChooser instance;
    return instance;
}

PasswordPrompt &prompt()
{
    static PasswordPrompt instance;
    return instance;
}

}  // namespace

void SetRecipientChooser(RecipientChooser c)
{
    chooser() = std::move(c);
}

void SetPasswordPrompt(PasswordPrompt p)
{
    prompt() = std::move(p);
}

std::optional<RecipientChoice> ChooseRecipients(QWidget *parent)
{
    return chooser() ? chooser()(parent) : std::nullopt;
}

bool ConfirmPassword(QWidget *parent)
{
    return prompt() && prompt()(parent);
}

QString CheckerOf(const RecipientChoice &choice)
{
    return choice.checkerText.left(choice.checkerText.size() - 1);
}

}  // namespace records_ui
