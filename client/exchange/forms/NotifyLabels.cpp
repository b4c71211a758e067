/*
 * Builds the table of notification labels, puts it on a surface as clickable labels and holds back
 * writes to labels that do not exist yet. The chat label is the first row of the table; the
 * counters follow in display order, with names and pages taken from their counter rows. A surface
 * that makes its labels late calls addNotifyLabels and then labelsMade, after which texts and
 * colours go straight to the labels, found by name.
 */
#include "client/exchange/forms/NotifyLabels.h"

#include "client/exchange/Counters.h"

#include <QGridLayout>
#include <QMouseEvent>

#include <array>

namespace {

// The counts in the order the surfaces show them; their names and pages are their counter rows'.
constexpr std::array<Counter, CounterCount> SurfaceOrder = {
    Counter::Plan,     Counter::Diary,   Counter::Duty,    Counter::Leave, Counter::Evection,
    Counter::Expense,  Counter::Asset,   Counter::Appoint, Counter::Doc,   Counter::UseThings,
    Counter::Employee, Counter::Finance, Counter::Pay,
};

// Checked at compile time. A counter missing from the list leaves a zero-valued slot at its end,
// so one counter is seen twice and the missing one not at all, and the build stops.
constexpr bool eachCounterOnce()
{
    for (std::size_t c = 0; c < CounterCount; ++c) {
        int seen = 0;
        for (Counter shown : SurfaceOrder)
            seen += std::size_t(shown) == c;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(eachCounterOnce(), "the surfaces show every counter once");

// Filled during static initialisation, so counterTable() has to work before main() starts. The
// rows last as long as the program, which lets click handlers refer to them.
const std::array<NotifyLabel, CounterCount + 1> Labels = [] {
    std::array<NotifyLabel, CounterCount + 1> labels{};
    labels[0] = {"Label190", "Label190", "Panel13", nullptr};
    for (std::size_t i = 0; i < SurfaceOrder.size(); ++i) {
        const CounterTable &table = counterTable(SurfaceOrder[i]);
        labels[i + 1] = {table.panelLabel, table.popupLabel, table.page, &table};
    }
    return labels;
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
    // Releasing the button outside the label cancels the click.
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
            // With firstRow 0 the chat label takes row 0, counts 0 and 1 share row 1, and count 12
            // stands alone in row 7, left column.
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
    // Set before the loops: otherwise setText and setColour would only store the values again, and
    // the clearing below would lose them.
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
    // Before the labels exist a newer text replaces the kept one. Afterwards a name that no label
    // has is ignored.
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
