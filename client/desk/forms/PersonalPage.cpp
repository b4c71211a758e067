/*
 * Carries out what the personal pages have in common, over the query and data source named in the
 * descriptor. The constructor shapes the data source at once but only registers `build`, so the
 * widgets appear when the panel is first made. The makers a page adds later rely on the filter
 * bar, body and button row that `build` creates. Actions on rows go straight to the query; those
 * that need the grid get it through grid(), which makes the page first. The dialog actions put the
 * query into insert or edit state and leave it to the dialog to store or drop the row.
 */
#include "client/desk/forms/PersonalPage.h"

#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Speech.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/GridHint.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace desk_ui {

// The base class is initialised before the members, so `descriptor.panel` is read before the
// descriptor is moved into `descriptor_`.
PersonalPage::PersonalPage(TmainFrm &frame, PersonalPageDescriptor descriptor)
    : QWidget(frame.page(descriptor.panel)), frame_(frame), descriptor_(std::move(descriptor))
{
    setObjectName(descriptor_.panel + QStringLiteral("Page"));
    // The data source is shaped now, whether or not the page is ever shown: the reminders and
    // the status lines read its query from the start.
    descriptor_.source->setColumns(descriptor_.columns);
    descriptor_.source->setSortStatement(descriptor_.sortStatement);
    // Every column shown can be sorted by its title; a field outside the descriptor's columns
    // cannot.
    QStringList sortable;
    for (const auto &c : std::as_const(descriptor_.columns))
        sortable << c.field;
    descriptor_.source->setSortableFields(sortable);
    whenMade([this] { build(); });
}

void PersonalPage::whenMade(std::function<void()> make)
{
    // The frame keeps the maker, possibly longer than the page lives. The QPointer turns null when
    // the page is deleted, and the maker then does nothing.
    frame_.addPageMaker(descriptor_.panel, [page = QPointer<PersonalPage>(this), make = std::move(make)] {
        if (page)
            make();
    });
}

void PersonalPage::make() const
{
    // `grid_` is set in `build`, so it doubles as the mark that the page has been made.
    if (!grid_)
        frame_.makePage(descriptor_.panel);
}

QTableView *PersonalPage::grid() const
{
    make();
    return grid_;
}

void PersonalPage::build()
{
    // The layout goes on the panel itself, which must not have one yet: Qt refuses a second layout
    // on the same widget.
    auto *hostLayout = new QVBoxLayout(parentWidget());
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(this);

    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(descriptor_.title, this);
    title->setObjectName(descriptor_.panel + QStringLiteral("Title"));
    QFont big = title->font();
    big.setBold(true);
    // A 10 point font, for example, gives a 13 point title.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    column->addWidget(title);

    filterBar_ = new QWidget(this);
    // The layout must be in place before the page's own makers run, because makeTickedPicker adds
    // its controls to it.
    new ui::FlowLayout(filterBar_);
    column->addWidget(filterBar_);

    body_ = new QWidget(this);
    auto *bodyRow = new QHBoxLayout(body_);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    // The temporary Latin-1 array lives until the end of this statement, so the name pointer is
    // valid during the call.
    grid_ = namedControl<QTableView>(body_, descriptor_.grid.toLatin1().constData());
    ui::bindGrid(grid_, descriptor_.source);
    ui::fitColumnsToTexts(grid_, descriptor_.source);
    if (descriptor_.hintColumn >= 0)
        ui::showHintInColumn(grid_, descriptor_.hintColumn, QStringLiteral("Double-click to view"));
    bodyRow->addWidget(grid_, 1);
    column->addWidget(body_, 1);

    buttons_ = new QWidget(this);
    new ui::FlowLayout(buttons_);
    column->addWidget(buttons_);
}

// Made at the first call, so a page without an editing group keeps the full width for its grid. It
// needs `body_`, so it may be called only once `build` has run.
QWidget *PersonalPage::sideArea()
{
    if (!side_) {
        side_ = new QWidget(body_);
        new QVBoxLayout(side_);
        body_->layout()->addWidget(side_);
    }
    return side_;
}

QPushButton *PersonalPage::addButton(const char *name, const QString &caption, std::function<void()> click)
{
    QPushButton *button = namedButton(buttons_, name, caption);
    // Calling an empty std::function throws, so a button without a handler is let through as one
    // that does nothing.
    connect(button, &QPushButton::clicked, this, [click = std::move(click)] {
        if (click)
            click();
    });
    buttons_->layout()->addWidget(button);
    return button;
}

void PersonalPage::addReadingButtons(const char *reading, const char *stop)
{
    addButton(reading, QStringLiteral("Reading"), [this] { ReadCurrent(); });
    addButton(stop, QStringLiteral("Stop reading"), [] { StopReading(); });
}

// A query that is already open is left alone, which keeps its filter when the user comes back to
// the page.
void PersonalPage::OpenPage()
{
    frame_.ShowPage(parentWidget());
    if (!query().Active())
        query().Open();
}

bool PersonalPage::HasRows() const
{
    return query().Active() && !query().IsEmpty();
}

void PersonalPage::DeleteSelected()
{
    if (!HasRows()) {
        ui::message(&frame_, descriptor_.noRowsText);
        return;
    }
    // Any answer other than Yes leaves the rows as they are.
    if (ui::message(&frame_, descriptor_.confirmText, {}, ui::Icon::Warning, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // A pending edit of another row goes first, so that the deletion works on stored rows.
    if (query().State() != db::DataSetState::Browse)
        query().Cancel();
    query().deleteRows(ui::selectedRows(grid()));
}

void PersonalPage::ShowAll()
{
    query().setSQL(descriptor_.allStatement);
    query().Open();
}

void PersonalPage::RunStatement(const records_ui::Statement &statement)
{
    records_ui::ApplyStatement(query(), statement);
    query().Open();
}

void PersonalPage::AddWithDialog(const std::function<QDialog *()> &make, const QList<QPair<QString, QVariant>> &presets)
{
    // A new row needs an open query; when opening fails, no dialog appears.
    if (!query().Active() && !query().Open())
        return;
    // The dialog is made before the row is appended, and the unique_ptr destroys it on every way
    // out, also when Append fails.
    std::unique_ptr<QDialog> dialog(make());
    if (!query().Append())
        return;
    // The presets go into the pending row, so they can be written only after Append and before the
    // dialog is shown.
    for (const auto &[field, value] : presets)
        query().setValue(field, value);
    dialog->exec();
}

// False means only that there was no row to edit. A dialog closed with "Cancel" still returns
// true.
bool PersonalPage::EditWithDialog(const std::function<QDialog *()> &make, const QString &caption)
{
    if (!HasRows())
        return false;
    std::unique_ptr<QDialog> dialog(make());
    dialog->setWindowTitle(caption);
    query().Edit();
    dialog->exec();
    return true;
}

void PersonalPage::ReadCurrent()
{
    if (HasRows())
        StartReading(query().asText(QStringLiteral("CONTENT")), true);
}

// A picker that has not been made yet counts as not ticked.
bool TickedPicker::ticked() const
{
    return check && check->isChecked();
}

TickedPicker makeTickedPicker(QWidget *parent, const char *name, const QString &caption, bool ticked)
{
    TickedPicker made;
    made.check = new QCheckBox(caption, parent);
    made.check->setObjectName(QLatin1String(name) + QStringLiteral("Check"));
    made.check->setChecked(ticked);
    made.picker = namedControl<QDateEdit>(parent, name);
    made.picker->setCalendarPopup(true);
    made.picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The picker starts at today even when its box is not ticked, so ticking it gives a usable
    // date at once.
    made.picker->setDate(clock_now::today());
    // With no layout on the parent, the caller has to place both controls itself.
    if (parent->layout()) {
        parent->layout()->addWidget(made.check);
        parent->layout()->addWidget(made.picker);
    }
    return made;
}

}  // namespace desk_ui
