/*
 * Paints one fixed text over the cells of a chosen column while the model keeps its real texts.
 * The delegate lets the style draw the cell without text, then draws the hint itself.
 */
#include "platform/ui/GridHint.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>

namespace ui {

namespace {

class HintDelegate : public QStyledItemDelegate {
public:
    HintDelegate(QString hint, QObject *parent) : QStyledItemDelegate(parent), hint_(std::move(hint)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell as usual without its text (background, selection, focus), then the hint.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // Only after initStyleOption, which fills in the cell's text from the index.
        plain.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);
        painter->save();
        painter->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Only the left and top edges move: a cell at (100, 40) has its hint at (103, 45).
        const QRect text = option.rect.adjusted(3, 5, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, hint_);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.fontMetrics.horizontalAdvance(hint_) + 12, option.fontMetrics.height() + 8};
    }

private:
    QString hint_;
};

}  // namespace

void showHintInColumn(QTableView *grid, int column, const QString &hint)
{
    // The view does not own its delegates, so the grid is made the parent that deletes it.
    grid->setItemDelegateForColumn(column, new HintDelegate(hint, grid));
}

}  // namespace ui
