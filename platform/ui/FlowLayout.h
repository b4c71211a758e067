#pragma once
// A row of controls that wraps onto further rows when the width runs out, like words in a line
// of text: page button rows and filter bars stay whole on a narrow window instead of widening it.

#include <QLayout>
#include <QList>

namespace ui {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in `rect` (only measures when `apply` is false); the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> items_;
    int spacing_;
};

// Two controls that wrap as one (a check box and its list, a caption and its edit).
QWidget *keepTogether(QWidget *first, QWidget *second);

}  // namespace ui
