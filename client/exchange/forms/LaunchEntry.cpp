#include "client/exchange/forms/LaunchEntry.h"

#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/NotifyLabels.h"

#include <QToolButton>
#include <QVBoxLayout>

void AddLaunchEntry(TmainFrm &frame, const QString &category, const char *image, const char *label,
                    const QString &caption, const QIcon &icon, std::function<void()> open)
{
    QVBoxLayout *area = frame.launchArea(frame.category(category));
    if (!area)
        return;
    auto *button = namedControl<QToolButton>(nullptr, image);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setToolTip(caption);
    auto *text = new ClickLabel(QLatin1String(label), caption, nullptr);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    QObject::connect(button, &QToolButton::clicked, &frame, open);
    QObject::connect(text, &ClickLabel::clicked, button, &QToolButton::click);
    area->addWidget(button, 0, Qt::AlignHCenter);
    area->addWidget(text);
}
