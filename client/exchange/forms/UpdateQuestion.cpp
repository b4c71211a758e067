/*
 * Gives the update engine a callback that asks whether to restart; the main window is closed only
 * on Yes, and only when a close function was given.
 */
#include "client/exchange/forms/UpdateQuestion.h"

#include "platform/ui/MessageBox.h"

namespace update_ui {

void StartUpdate(QWidget *parent, const update::Settings &settings, const std::function<void()> &closeMainWindow)
{
    update::StartUpdate(settings, [parent, &closeMainWindow] {
        if (ui::message(parent, QStringLiteral("Software has been updated, Restart the software!"), {},
                        ui::Icon::Warning, ui::Buttons::YesNo)
                == ui::Answer::Yes
            && closeMainWindow)
            closeMainWindow();
    });
}

}  // namespace update_ui
