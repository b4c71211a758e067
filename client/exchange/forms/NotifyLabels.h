#pragma once
// The fourteen labels that the notification panel of the main window and the notification
// window both carry: the chat label, then one count per record table. Each opens a page.

#include "platform/ui/SystemColours.h"

#include <QLabel>

#include <QColor>

#include <functional>
#include <map>
#include <span>

struct CounterTable;
class QGridLayout;

struct NotifyLabel {
    const char *panelLabel;       // on Panel35
    const char *popupLabel;       // on TnotifyFrm
    const char *page;             // the page panel it opens
    const CounterTable *counter;  // nullptr for the chat label
};

std::span<const NotifyLabel> notifyLabels();

// The chat label's caption until the first chat or file arrives.
QString chatLabelInitialText();

// A label that reacts to a click (hand cursor); every caption is plain text.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(const QString &name, const QString &text, QWidget *parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A label's own colour, over every skin.
using ui::labelColour;
using ui::setLabelColour;

// Fills a grid with the fourteen labels of one surface (the chat label across the top, the
// counts in two columns below); `panel` picks the panel's names, else the window's. Each click
// calls `onClick` with the entry.
void addNotifyLabels(QWidget *parent, QGridLayout *grid, int firstRow, bool panel,
                     const std::function<void(const NotifyLabel &)> &onClick);

// The writes to the labels of a surface that makes them late: written at once when they are made;
// before that the last text and colour of each are kept by name, and written when they are.
class LateLabelWrites {
public:
    explicit LateLabelWrites(const QWidget *surface) : surface_(surface) {}

    bool made() const { return made_; }
    // The surface has made its labels: what was kept is written to them.
    void labelsMade();
    void setText(const QString &name, const QString &text);
    void setColour(const QString &name, const QColor &colour);

private:
    QLabel *label(const QString &name) const;

    const QWidget *surface_;
    bool made_ = false;
    std::map<QString, QString> texts_;
    std::map<QString, QColor> colours_;
};
