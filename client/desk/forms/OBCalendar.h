#pragma once
// TOBCalendar: one month as a 7 by 7 grid of day cells (a header row of day letters, six rows of
// days) under a caption with the year and month and two month buttons. Each cell's rendering is
// cached in a bitmap per state (normal, selected), so a repaint only copies bitmaps; today's day
// is marked red over whatever month is shown.

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QImage>

#include <array>
#include <functional>

class QLabel;
class QPainter;
class QToolButton;

// Fills rect with bands from colour1 to colour2. direction 0: colour1 at the top, 1: at the
// bottom, 2: at the left, 3: at the right. steps 0..255; the last band has exactly the last
// colour and the remainder at the far end is filled with it too.
void GradientFillRect(QPainter &canvas, const QRect &rect, const QColor &colour1, const QColor &colour2, int direction,
                      int steps);

struct TOBColorDef {
    QColor FHeaderStartColor, FHeaderEndColor, FBlankColor, FSelStartColor, FSelEndColor, FSelFontColor;
};

// The cached cell pictures: 49 normal and 49 selected, each 1 by 1 until drawn at its cell's size.
class TOBDrawBuffer {
public:
    TOBDrawBuffer();
    QImage &GetBitmap(int column, int row, bool selected);
    void Reset();

private:
    std::array<QImage, 98> bitmaps_;
};

enum class TCalcStyles { csWindows, csCool };

class TOBCalendar : public QFrame {
    Q_OBJECT
public:
    explicit TOBCalendar(QWidget *parent = nullptr);
    ~TOBCalendar() override;

    QDate Date() const { return FDate; }
    void SetDate(const QDate &value);
    TCalcStyles CalcStyle() const { return FCalcStyle; }
    void SetCalcStyle(TCalcStyles value);
    const TOBColorDef &colors() const { return colors_; }

    void NextMonth();
    void PrevMonth();
    // After the owner form is set up: the calendar shows today's month whatever date it held.
    void Loaded();

    QString GetCellText(int column, int row) const;
    QString caption() const;
    // The grid's current cell (column, row).
    QPoint currentCell() const { return current_; }
    QRect cellRect(int column, int row) const;  // in the grid's coordinates
    QWidget *grid() const { return grid_; }
    QToolButton *prevButton() const { return prev_; }
    QToolButton *nextButton() const { return next_; }
    TOBDrawBuffer &buffer() { return buffer_; }

    // Asked for each dayless cell before it is filled blank, and after a day cell is drawn.
    using CustomDrawCell =
        std::function<void(QPainter &canvas, int x, int y, int day, const QRect &rect, bool selected, bool &handled)>;
    void setCustomDrawCell(CustomDrawCell handler) { customDrawCell_ = std::move(handler); }

signals:
    void dateChanged();
    void monthChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CalendarGrid;
    void FillDays();
    void moveMonth(int months);
    void Resize();
    void updateCaption();
    bool SelectCell(int column, int row);
    void DrawCell(QPainter &gridCanvas, int column, int row, const QRect &rect);
    void MarkToday(QPainter &gridCanvas);
    void paintGrid(QPainter &gridCanvas);
    void gridPressed(const QPoint &pos);

    QDate FDate;
    TCalcStyles FCalcStyle = TCalcStyles::csWindows;
    TOBColorDef colors_;
    TOBDrawBuffer buffer_;
    std::array<QString, 49> cells_;
    std::array<int, 7> colWidths_{};
    std::array<int, 7> rowHeights_{};
    QPoint current_{0, 0};
    QWidget *grid_ = nullptr;
    QLabel *caption_ = nullptr;
    QToolButton *prev_ = nullptr;
    QToolButton *next_ = nullptr;
    CustomDrawCell customDrawCell_;
};
