#include "client/exchange/forms/NotifyLabels.h"

#include "client/exchange/Counters.h"

#include <QGridLayout>
#include <QMouseEvent>

#include <array>

namespace {

const std::array<NotifyLabel, 14> Labels = [] {
    auto counter = [](const char *routine) { return counterTable(QLatin1String(routine)); };
    return std::array<NotifyLabel, 14>{{
        {"Label190", "Label190", "Panel13", nullptr},
        {"LabelTPlan", "LabelTPlan", "Panel24", counter("UpdatePlanCounter")},
        {"Label192", "Label192", "Panel25", counter("UpdateDiaryCounter")},
        {"Label195", "Label195", "Panel18", counter("UpdateDutyCounter")},
        {"Label194", "Label194", "Panel19", counter("UpdateLeaveCounter")},
        {"Label197", "Label197", "Panel20", counter("UpdateEvectionCounter")},
        {"Label196", "Label196", "Panel21", counter("UpdateExpenseCounter")},
        {"Label198", "Label198", "Panel23", counter("UpdateAssetCounter")},
        {"Label200", "Label200", "Panel38", counter("UpdateAppointCounter")},
        {"Label201", "Label201", "Panel39", counter("UpdateDocCounter")},
        {"Label237", "Label3", "Panel37", counter("UpdateUseThingsCounter")},
        {"Label238", "Label4", "Panel42", counter("UpdateEmployeeCounter")},
        {"Label239", "Label1", "Panel40", counter("UpdateFinanceCounter")},
        {"Label240", "Label2", "Panel41", counter("UpdatePayCounter")},
    }};
}();

}  // namespace

std::span<const NotifyLabel> notifyLabels()
{
    return Labels;
}

QString chatLabelInitialText()
{
    return QStringLiteral("For the time being no one to find your chat");
}

ClickLabel::ClickLabel(const QString &name, const QString &text, QWidget *parent) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setText(text);
    setCursor(Qt::PointingHandCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void addNotifyLabels(QWidget *parent, QGridLayout *grid, int firstRow, bool panel,
                     const std::function<void(const NotifyLabel &)> &onClick)
{
    int index = 0;
    for (const NotifyLabel &entry : Labels) {
        const QString text = entry.counter ? counterSurfaceInitialText(*entry.counter) : chatLabelInitialText();
        auto *label = new ClickLabel(QLatin1String(panel ? entry.panelLabel : entry.popupLabel), text, parent);
        setLabelColour(label, Qt::blue);
        QObject::connect(label, &ClickLabel::clicked, parent, [onClick, &entry] { onClick(entry); });
        if (!entry.counter) {
            label->setWordWrap(true);
            grid->addWidget(label, firstRow, 0, 1, 2);
        } else {
            grid->addWidget(label, firstRow + 1 + index / 2, index % 2);
            ++index;
        }
    }
}

QLabel *LateLabelWrites::label(const QString &name) const
{
    return surface_->findChild<QLabel *>(name);
}

void LateLabelWrites::labelsMade()
{
    made_ = true;
    for (const auto &[name, text] : texts_)
        setText(name, text);
    for (const auto &[name, colour] : colours_)
        setColour(name, colour);
    texts_.clear();
    colours_.clear();
}

void LateLabelWrites::setText(const QString &name, const QString &text)
{
    if (!made_)
        texts_[name] = text;
    else if (QLabel *l = label(name))
        l->setText(text);
}

void LateLabelWrites::setColour(const QString &name, const QColor &colour)
{
    if (!made_)
        colours_[name] = colour;
    else if (QLabel *l = label(name))
        setLabelColour(l, colour);
}
