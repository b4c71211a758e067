#pragma once
// The page pattern of the personal desk (plan, memo, diary, address book, reminders,
// appointments): a page panel of the main window with a filter bar, a read-only grid on the
// page's query of the data module (whole rows, several at a time, title-click sorting), an
// optional editing group beside the grid, and a row of buttons. The pages call the pattern's
// actions from their own handlers.

#include "client/core/forms/Controls.h"
#include "client/core/forms/RecordFilter.h"
#include "platform/db/DataSource.h"

#include <QList>
#include <QString>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QDialog;
class QPushButton;
class QTableView;
class TmainFrm;

namespace db {
class Query;
}

namespace desk_ui {

struct PersonalPageDescriptor {
    QString panel;  // "Panel1"
    QString title;  // "My Plan"
    QString grid;   // "DBGrid1"
    db::Query *query = nullptr;
    db::DataSource *source = nullptr;
    QList<db::DataSource::Column> columns;
    QString allStatement;   // "All": "select * from plan"
    QString sortStatement;  // title clicks: "select * from plan"
    // The column over which the grid writes "Double-click to view"; -1 for none.
    int hintColumn = -1;
    // "Delete" on an empty page, and its warning.
    QString noRowsText = QStringLiteral("No records delete!");
    QString confirmText = QStringLiteral("Are you sure you want to delete it?");
};

class PersonalPage : public QWidget {
    Q_OBJECT
public:
    PersonalPage(TmainFrm &frame, PersonalPageDescriptor descriptor);

    TmainFrm &frame() const { return frame_; }
    db::Query &query() const { return *descriptor_.query; }
    db::DataSource *source() const { return descriptor_.source; }
    // The page's widgets are made at its first showing: make() makes them now (once), and
    // whenMade adds a page's own widget-making after the pattern's.
    void make() const;
    void whenMade(std::function<void()> make);
    QTableView *grid() const;
    // Where a page's maker puts its filter controls, its editing group (beside the grid) and buttons.
    QWidget *filterBar() const { return filterBar_; }
    QWidget *sideArea();
    QPushButton *addButton(const char *name, const QString &caption, std::function<void()> click);
    // "Reading" (the current row's CONTENT) and "Stop reading".
    void addReadingButtons(const char *reading, const char *stop);

    // Opening the page: shows the panel and opens its query when it is closed.
    void OpenPage();
    bool HasRows() const;
    // "Delete": the messages of the page, then every row selected in the grid.
    void DeleteSelected();
    // "All" and "Query".
    void ShowAll();
    void RunStatement(const records_ui::Statement &statement);
    // "Add" / "Edit" with the page's dialog, made for one use: over a new row, or (with rows
    // present) over the current row.
    void AddWithDialog(const std::function<QDialog *()> &make, const QList<QPair<QString, QVariant>> &presets = {});
    bool EditWithDialog(const std::function<QDialog *()> &make, const QString &caption);
    // "Reading": the current row's CONTENT, when there is a row.
    void ReadCurrent();

private:
    void build();

    TmainFrm &frame_;
    PersonalPageDescriptor descriptor_;
    QWidget *filterBar_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *side_ = nullptr;
    QWidget *buttons_ = nullptr;
    QTableView *grid_ = nullptr;
};

// A date picker with the check box that ticks it ("dt1" with "dt1Check").
struct TickedPicker {
    QCheckBox *check = nullptr;
    QDateEdit *picker = nullptr;
    bool ticked() const;
};
TickedPicker makeTickedPicker(QWidget *parent, const char *name, const QString &caption, bool ticked);

// A page's or a group's buttons: name, caption and the owner's handler.
template <class Owner>
struct ButtonEntry {
    const char *name;
    const char *caption;
    void (Owner::*click)();
};

template <class Owner>
void pageButtons(PersonalPage *page, Owner *owner, std::initializer_list<ButtonEntry<Owner>> entries)
{
    for (const auto &b : entries)
        page->addButton(b.name, QLatin1String(b.caption), [owner, click = b.click] { (owner->*click)(); });
}

template <class Owner>
QHBoxLayout *groupButtons(QWidget *group, Owner *owner, std::initializer_list<ButtonEntry<Owner>> entries)
{
    auto *row = new QHBoxLayout;
    for (const auto &b : entries) {
        QPushButton *push = namedButton(group, b.name, QLatin1String(b.caption));
        QObject::connect(push, &QPushButton::clicked, owner, b.click);
        row->addWidget(push);
    }
    return row;
}

}  // namespace desk_ui
