/*
 * Shows notification labels in a fixed-size window that builds them late. Texts and colours go
 * through writes_, which holds them until makeLabels() has run. Both showing the window and
 * looking up a label trigger that step.
 */
#include "client/exchange/forms/TnotifyFrm.h"

#include "client/exchange/forms/NotifyLabels.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>

#include <algorithm>

TnotifyFrm::TnotifyFrm(std::function<void(const NotifyLabel &)> onLabelClick)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      onLabelClick_(std::move(onLabelClick)), writes_(this)
{
    setObjectName(QStringLiteral("notifyFrm"));
    setWindowTitle(QStringLiteral("Notification"));
    setFixedSize(ClientWidth, ClientHeight);
    ui::setOwnBackground(this, ui::systemColour(ui::SystemColour::InactiveCaptionText));
}

// Runs its body once, guarded by writes_.made(). The stretch on the row after the last label takes
// up spare height, and labelsMade() comes last because the labels must exist by then.
void TnotifyFrm::makeLabels()
{
    if (writes_.made())
        return;
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    addNotifyLabels(this, grid, 0, false, onLabelClick_);
    grid->setRowStretch(grid->rowCount(), 1);
    writes_.labelsMade();
}

QLabel *TnotifyFrm::label(const QString &name)
{
    makeLabels();
    return findChild<QLabel *>(name);
}

void TnotifyFrm::setLabelText(const QString &name, const QString &text)
{
    writes_.setText(name, text);
}

void TnotifyFrm::setLabelTextColour(const QString &name, const QColor &colour)
{
    writes_.setColour(name, colour);
}

void TnotifyFrm::setVisible(bool visible)
{
    // Made while the window is still hidden, so that its first layout and paint include them.
    if (visible)
        makeLabels();
    QWidget::setVisible(visible);
}

void TnotifyFrm::placeBy(const QWidget *mainWindow)
{
    const QSize main = mainWindow->frameGeometry().size();
    const QSize own = frameGeometry().size();
    // A main window 1000 wide and a notification 274 wide give 1000 - 274 - 15 = 711.
    int left = main.width() - own.width() - 15;
    int top = main.height() - own.height() - 15;
    if (const QScreen *screen = mainWindow->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is one less than left plus width, hence the + 1. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires, when the window
        // is wider than the screen.
        left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - own.width()));
        top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - own.height()));
    }
    move(left, top);
}
