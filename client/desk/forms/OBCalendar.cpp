/*
 * Draws one month as a grid and turns clicks into a date. FDate is the source: FillDays derives
 * the 49 cell texts from it and updateCaption the caption, while Resize works out the column
 * widths and row heights that cellRect adds up for both painting and hit testing. CalendarGrid
 * forwards its paint and press events to paintGrid and gridPressed. DrawCell renders a cell into
 * TOBDrawBuffer and later just copies it, so code that changes the cell texts or their look must
 * call buffer_.Reset() before the next repaint.
 */
#include "client/desk/forms/OBCalendar.h"

#include "client/desk/DeskClock.h"
#include "platform/ui/SystemColours.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

// a * b / c rounded to the nearest whole number, halves away from zero.
int mulDiv(int a, int b, int c)
{
    // The product is widened to 64 bits so that it cannot overflow. Doubling before adding c
    // rounds without fractions: for 5 / 2, (10 + 2) / 4 gives 3, and -5 / 2 gives -3. c must be
    // positive.
    const long long n = static_cast<long long>(a) * b;
    const long long q = (2 * std::llabs(n) + c) / (2LL * c);
    return static_cast<int>(n < 0 ? -q : q);
}

// The two month buttons carry a small triangle pointing left or right.
QPixmap arrowGlyph(bool left, const QColor &colour)
{
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPolygon triangle = left ? QPolygon({QPoint(6, 1), QPoint(6, 8), QPoint(2, 4)})
                                   : QPolygon({QPoint(2, 0), QPoint(2, 8), QPoint(6, 4)});
    p.drawPolygon(triangle);
    return pixmap;
}

}  // namespace

void GradientFillRect(QPainter &canvas, const QRect &rect, const QColor &colour1, const QColor &colour2, int direction,
                      int steps)
{
    if (rect.isEmpty())
        return;
    if (steps < 2) {
        canvas.fillRect(rect, colour1);
        return;
    }
    const bool vertical = direction == 0 || direction == 1;
    const QColor first = (direction == 0 || direction == 2) ? colour1 : colour2;
    const QColor last = (direction == 0 || direction == 2) ? colour2 : colour1;
    const int length = vertical ? rect.height() : rect.width();
    // At least two bands keep the divisor k - 1 above zero. With length 10 and steps 4, k is 4 and
    // band 2; with length 1, k is 2 and band 0, so only the remainder below is painted.
    const int k = std::max(2, std::min(steps, length));
    const int band = length / k;
    if (band > 0) {
        for (int i = 0; i < k; ++i) {
            const QColor colour(first.red() + mulDiv(i, last.red() - first.red(), k - 1),
                                first.green() + mulDiv(i, last.green() - first.green(), k - 1),
                                first.blue() + mulDiv(i, last.blue() - first.blue(), k - 1));
            const QRect part = vertical ? QRect(rect.left(), rect.top() + i * band, rect.width(), band)
                                        : QRect(rect.left() + i * band, rect.top(), band, rect.height());
            canvas.fillRect(part, colour);
        }
    }
    // Pixels left over by the division: length 10 in 4 bands of 2 leaves two. QRect::bottom() and
    // right() are the last pixel inside, hence the + 1, which starts the strip at offset 8.
    const int rest = length % k;
    if (rest > 0) {
        const QRect part = vertical ? QRect(rect.left(), rect.bottom() - rest + 1, rect.width(), rest)
                                    : QRect(rect.right() - rest + 1, rect.top(), rest, rect.height());
        canvas.fillRect(part, last);
    }
}

TOBDrawBuffer::TOBDrawBuffer()
{
    Reset();
}

// Selected pictures lie 49 places after the normal ones: cell (6, 6) selected is 6 + 42 + 49 = 97,
// the last entry. Column and row must be 0 to 6. The reference lets DrawCell replace the picture
// in place.
QImage &TOBDrawBuffer::GetBitmap(int column, int row, bool selected)
{
    return bitmaps_[column + 7 * row + (selected ? 49 : 0)];
}

// The 1 by 1 size means not drawn yet: DrawCell renders a cell whose picture differs in size from
// its rectangle.
void TOBDrawBuffer::Reset()
{
    for (QImage &bitmap : bitmaps_)
        bitmap = QImage(1, 1, QImage::Format_RGB888);
}

// The inner grid: paints through the calendar and passes clicks to it.
class CalendarGrid : public QWidget {
public:
    explicit CalendarGrid(TOBCalendar *calendar) : QWidget(calendar), calendar_(calendar) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        calendar_->paintGrid(p);
    }
    void mousePressEvent(QMouseEvent *event) override { calendar_->gridPressed(event->position().toPoint()); }

private:
    TOBCalendar *calendar_;
};

TOBCalendar::TOBCalendar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("OBCalendar1"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    grid_ = new CalendarGrid(this);
    grid_->move(0, 30);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->move(10, 8);
    auto monthButton = [this](const char *name, const char *hint) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setGeometry(0, 2, 15, 26);
        button->setToolTip(QString::fromLatin1(hint));
        button->setAccessibleName(button->toolTip());
        return button;
    };
    prev_ = monthButton("prevMonth", "Last month");
    next_ = monthButton("nextMonth", "Next month");
    connect(prev_, &QToolButton::clicked, this, &TOBCalendar::PrevMonth);
    connect(next_, &QToolButton::clicked, this, &TOBCalendar::NextMonth);

    // The caption and the days are derived from FDate, so it is set first; the child widgets must
    // exist before SetCalcStyle colours them.
    FDate = desk::Now().date();
    updateCaption();
    SetCalcStyle(TCalcStyles::csWindows);
    resize(329, 225);
    FillDays();
    // A hidden widget gets its resize event only when it is about to be shown, so the cell sizes
    // are worked out here as well.
    Resize();
}

TOBCalendar::~TOBCalendar() = default;

void TOBCalendar::SetCalcStyle(TCalcStyles value)
{
    FCalcStyle = value;
    if (value != TCalcStyles::csWindows)
        return;
    using ui::SystemColour;
    // The control's own colours hold under every skin: the button-shadow ground of the caption
    // band, its white text and the button-face arrows on it.
    ui::setOwnBackground(this, ui::systemColour(SystemColour::BtnShadow));
    ui::setLabelColour(caption_, Qt::white);
    colors_.FHeaderStartColor = ui::systemColour(SystemColour::BtnFace);
    colors_.FHeaderEndColor = ui::systemColour(SystemColour::Window);
    colors_.FBlankColor = QColor(0xf5, 0xf5, 0xf5);
    colors_.FSelStartColor = QColor(0xc7, 0xda, 0xeb);
    colors_.FSelEndColor = QColor(0xf2, 0xf7, 0xfb);
    colors_.FSelFontColor = ui::systemColour(SystemColour::WindowText);
    const QColor glyph = ui::systemColour(SystemColour::BtnFace);
    prev_->setIcon(arrowGlyph(true, glyph));
    next_->setIcon(arrowGlyph(false, glyph));
}

void TOBCalendar::updateCaption()
{
    caption_->setText(FDate.toString(QStringLiteral("yyyy'-'MM")));
}

QString TOBCalendar::caption() const
{
    return caption_->text();
}

void TOBCalendar::SetDate(const QDate &value)
{
    // Within one month the texts and pictures stay valid and are kept. dateChanged is emitted even
    // for an equal date, so a handler that calls SetDate must guard against re-entering itself.
    const bool sameMonth = value.year() == FDate.year() && value.month() == FDate.month();
    FDate = value;
    if (!sameMonth) {
        FillDays();
        buffer_.Reset();
        updateCaption();
    }
    grid_->update();
    emit dateChanged();
}

// The same day one month later or earlier, clipped to that month's length (QDate::addMonths).
void TOBCalendar::moveMonth(int months)
{
    // Clipping loses the day: 31 January goes to 28 February (29 in a leap year), and from there
    // back to 28 or 29 January.
    FDate = FDate.addMonths(months);
    FillDays();
    buffer_.Reset();
    updateCaption();
    // The texts and caption already belong to the new month when handlers run.
    emit monthChanged();
    grid_->update();
}

void TOBCalendar::NextMonth()
{
    moveMonth(1);
}

void TOBCalendar::PrevMonth()
{
    moveMonth(-1);
}

void TOBCalendar::Loaded()
{
    Resize();
    FDate = desk::Now().date();
    FillDays();
    buffer_.Reset();
    updateCaption();
    grid_->update();
}

void TOBCalendar::FillDays()
{
    static const char *const letters[7] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int c = 0; c < 7; ++c)
        cells_[c] = QLatin1String(letters[c]);
    const QDate first(FDate.year(), FDate.month(), 1);
    const int n = first.daysInMonth();
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to the front, so
    // Wednesday, 3, becomes 4.
    const int w = first.dayOfWeek() % 7 + 1;  // 1 = Sunday ... 7 = Saturday
    // With w = 4 the first three cells stay empty and i = 3 gives day 3 + 2 - 4 = 1. The latest
    // start, w = 7, with 31 days needs 6 + 31 = 37 cells, so 42 suffice.
    for (int i = 0; i < 42; ++i) {
        const int d = i + 2 - w;
        cells_[7 + i] = (i < w - 1 || d > n) ? QString() : QString::number(d);
    }
}

QString TOBCalendar::GetCellText(int column, int row) const
{
    return cells_[column + 7 * row].trimmed();
}

void TOBCalendar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Resize();
}

void TOBCalendar::Resize()
{
    if (!grid_)
        return;
    caption_->resize(width() - 30, 16);
    next_->move(width() - 20, 2);
    grid_->resize(width(), height() - 30);
    const int gw = grid_->width();
    const int gh = grid_->height();
    // Six one-pixel lines separate the seven cells and are taken off before dividing. At the
    // initial 329 by 225 the grid is 329 by 195: columns are 323 / 7 = 46 wide and rows 189 / 7 =
    // 27 high, the last ones 43 and 23.
    for (int i = 0; i < 6; ++i) {
        colWidths_[i] = (gw - 6) / 7;
        rowHeights_[i] = (gh - 6) / 7;
    }
    colWidths_[6] = gw - 6 * ((gw - 6) / 7) - 10;
    rowHeights_[6] = gh - 6 * ((gh - 6) / 7) - 10;
    buffer_.Reset();
    update();
    grid_->update();
}

// Cells sit one grid line apart.
QRect TOBCalendar::cellRect(int column, int row) const
{
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += colWidths_[c] + 1;
    int y = 0;
    for (int r = 0; r < row; ++r)
        y += rowHeights_[r] + 1;
    return QRect(x, y, colWidths_[column], rowHeights_[row]);
}

bool TOBCalendar::SelectCell(int column, int row)
{
    // Row 0 holds the day letters and a blank cell has no date, so neither can be selected.
    if (row < 1 || GetCellText(column, row).isEmpty())
        return false;
    // The signal goes out before gridPressed stores current_: a directly connected handler sees
    // the new Date() but still the previous currentCell().
    FDate = QDate(FDate.year(), FDate.month(), GetCellText(column, row).toInt());
    emit dateChanged();
    return true;
}

void TOBCalendar::gridPressed(const QPoint &pos)
{
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (cellRect(c, r).contains(pos) && SelectCell(c, r)) {
                current_ = QPoint(c, r);
                grid_->update();
                return;
            }
}

void TOBCalendar::paintGrid(QPainter &gridCanvas)
{
    // This ground stays visible between the cells as the grid lines.
    gridCanvas.fillRect(grid_->rect(), ui::systemColour(ui::SystemColour::BtnShadow));
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            DrawCell(gridCanvas, c, r, cellRect(c, r));
}

void TOBCalendar::DrawCell(QPainter &gridCanvas, int column, int row, const QRect &rect)
{
    // current_ starts at the header cell (0, 0), so no day is drawn selected until a click picks
    // one. Each state has its own picture, so a new selection needs no Reset.
    const bool selected = current_ == QPoint(column, row);
    QImage &bitmap = buffer_.GetBitmap(column, row, selected);
    const QString text = GetCellText(column, row);
    const QRect area(QPoint(0, 0), rect.size());
    // The custom handler runs only while a picture is being rendered, not on each repaint; what it
    // draws stays cached until the next Reset.
    if (bitmap.size() != rect.size() && !rect.isEmpty()) {
        bitmap = QImage(rect.size(), QImage::Format_RGB888);
        QPainter p(&bitmap);
        p.setFont(font());
        if (row == 0) {
            GradientFillRect(p, area, colors_.FHeaderStartColor, colors_.FHeaderEndColor, 0, area.height());
            p.setPen(ui::systemColour(ui::SystemColour::WindowText));
            p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
        } else if (!text.isEmpty()) {
            p.fillRect(area, ui::systemColour(ui::SystemColour::Window));
            p.setPen(ui::systemColour(ui::SystemColour::WindowText));
            if (selected) {
                GradientFillRect(p, area, colors_.FSelStartColor, colors_.FSelEndColor, 0, area.height());
                p.setPen(colors_.FSelFontColor);
            }
            p.drawText(area.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
            bool handled = false;
            if (customDrawCell_)
                customDrawCell_(p, column, row, text.toInt(), area, selected, handled);
        } else {
            // A new QImage holds undefined pixels, so a handler that sets handled must have
            // painted the whole area. Day -1 tells it the cell is blank.
            bool handled = false;
            if (customDrawCell_)
                customDrawCell_(p, column, row, -1, area, selected, handled);
            if (!handled)
                p.fillRect(area, colors_.FBlankColor);
        }
    }
    gridCanvas.drawImage(rect.topLeft(), bitmap);
    MarkToday(gridCanvas);
}

// The first cell holding today's day number, whatever month is shown.
void TOBCalendar::MarkToday(QPainter &gridCanvas)
{
    // Painted straight on the grid, not into a cached picture, with the clock read at each paint,
    // so a new day shows without a Reset. On the 31st, a month of 30 days gets no mark.
    const QString today = QString::number(desk::Now().date().day());
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (GetCellText(c, r) == today) {
                const QRect rect = cellRect(c, r);
                gridCanvas.fillRect(rect, Qt::red);
                gridCanvas.setPen(Qt::white);
                gridCanvas.setFont(font());
                gridCanvas.drawText(rect.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, today.left(2));
                return;
            }
}
