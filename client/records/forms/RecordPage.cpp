/*
 * Builds a page of filters, grid and buttons from a PageDescriptor and runs its commands against
 * one query. The constructor shapes the data source at once, while the widgets wait for build(),
 * which runs when the frame makes the panel's page; methods that need widgets force that through
 * make(). A query command turns the filter widgets into a statement, applies it and reopens the
 * query, and the bound grid shows the result. Row commands open the descriptor's dialog or queue
 * the current row and start the type's send run. Pages with a tab caption share one panel, its
 * header and its tab widget.
 */
#include "client/records/forms/RecordPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/PageMaker.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/records/Approval.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/RecordChoosers.h"
#include "client/records/forms/TfrmPrints.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/GridHint.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace records_ui {

namespace {

using records::StateNew;

QueueViewer queueViewer;
ReadAloudService readAloud;

// The column of a data source that shows NAME (the lookup lists show the names of the staff
// tables through the data module's own data sources).
int nameColumn(const db::DataSource &source)
{
    for (int c = 0; c < source.columnCount(); ++c) {
        if (source.fieldOfColumn(c).compare(QStringLiteral("NAME"), Qt::CaseInsensitive) == 0)
            return c;
    }
    // Without a NAME column the list shows the first column instead.
    return 0;
}

QCheckBox *makeCheck(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QDateEdit *makePicker(const QString &name, QWidget *parent)
{
    auto *picker = namedControl<QDateEdit>(parent, name.toLatin1().constData());
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

}  // namespace

void SetQueueViewer(QueueViewer viewer)
{
    queueViewer = std::move(viewer);
}

void SetReadAloud(ReadAloudService service)
{
    readAloud = std::move(service);
}

void ReadAloud(const QString &text)
{
    // Until SetReadAloud has installed a service, reading and stopping do nothing.
    if (readAloud.read)
        readAloud.read(text);
}

void StopReadAloud()
{
    if (readAloud.stop)
        readAloud.stop();
}

// The base class is initialised before the members, so descriptor.panel is read before the
// descriptor is moved away. The body must use descriptor_, as the parameter is empty by then.
RecordPage::RecordPage(TmainFrm &frame, PageDescriptor descriptor)
    : QWidget(frame.page(descriptor.panel)), frame_(frame), descriptor_(std::move(descriptor))
{
    setObjectName(descriptor_.tab.isEmpty() ? descriptor_.panel + QStringLiteral("Page") : descriptor_.tabName);
    // The data source is shaped now, whether or not the page is ever shown: its columns, displays
    // and sorting are what the rest of the program reads from it.
    descriptor_.source->setColumns(descriptor_.columns);
    for (const auto &[field, mask] : std::as_const(descriptor_.displayMasks)) {
        // The mask is copied into the lambda because the data source keeps the function beyond
        // this loop. A value that is no number is shown unchanged, so an empty one stays empty and
        // does not turn into a formatted 0.
        descriptor_.source->setDisplay(field, [mask = mask](const QVariant &value) {
            bool ok = false;
            const double number = value.toString().toDouble(&ok);
            return ok ? FormatFloat(mask, number) : value.toString();
        });
    }
    descriptor_.source->setSortStatement(descriptor_.sortStatement);
    QStringList sortable;
    for (const auto &c : std::as_const(descriptor_.columns))
        sortable << c.field;
    // A descriptor that names no sortable fields makes every column sortable.
    descriptor_.source->setSortableFields(descriptor_.sortable.isEmpty() ? sortable : descriptor_.sortable);
    // Only registers build; the page's widgets don't exist when the constructor returns.
    addPageMakerOf(frame, descriptor_.panel, this, &RecordPage::build);
}

void RecordPage::build()
{
    auto *column = new QVBoxLayout(this);
    QWidget *header = nullptr;
    if (descriptor_.tab.isEmpty()) {
        auto *hostLayout = new QVBoxLayout(panel());
        hostLayout->setContentsMargins(0, 0, 0, 0);
        hostLayout->addWidget(this);
        header = makeHeader(this);
        column->addWidget(header);
    } else {
        header = placeInTab();
    }
    makeCounterLabel();
    placeCounterLabel(header);

    auto *bar = new QWidget(this);
    buildFilterBar(bar);
    column->addWidget(bar);

    grid_ = namedControl<QTableView>(this, descriptor_.grid.toLatin1().constData());
    ui::bindGrid(grid_, descriptor_.source);
    ui::fitColumnsToTexts(grid_, descriptor_.source);
    // A negative column means the grid has no hint.
    if (descriptor_.hintColumn >= 0)
        ui::showHintInColumn(grid_, descriptor_.hintColumn, QStringLiteral("Double-click to view"));
    if (descriptor_.doubleClick)
        connect(grid_, &QTableView::doubleClicked, this, [this] { descriptor_.doubleClick(); });
    column->addWidget(grid_, 1);

    auto *buttons = new QWidget(this);
    auto *buttonRow = new ui::FlowLayout(buttons);
    for (const PageButton &b : std::as_const(descriptor_.buttons)) {
        QPushButton *push = namedButton(buttons, b.name.toLatin1().constData(), b.caption);
        if (!b.hint.isEmpty())
            push->setToolTip(b.hint);
        connect(push, &QPushButton::clicked, this, [click = b.click] {
            if (click)
                click();
        });
        buttonRow->addWidget(push);
    }
    column->addWidget(buttons);

    // Has to follow buildFilterBar, which makes the pickers. On a page without a date filter they
    // are null and this changes nothing.
    ResetDatePickers();
}

void RecordPage::make() const
{
    // A non-null grid_ marks the page as built. build() sets it after the filter bar, so code
    // running inside buildFilterBar must not call make(), or the frame would be asked for the same
    // page again.
    if (!grid_)
        frame_.makePage(descriptor_.panel);
}

QTableView *RecordPage::grid() const
{
    make();
    return grid_;
}

QWidget *RecordPage::makeHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(descriptor_.panel + QStringLiteral("Header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(descriptor_.title, header);
    title->setObjectName(descriptor_.panel + QStringLiteral("Title"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    return header;
}

QWidget *RecordPage::placeInTab()
{
    QWidget *host = panel();
    const QString tabsName = descriptor_.panel + QStringLiteral("Tabs");
    // The first page built on a panel creates the header and the tab widget, and later ones find
    // them by object name. So the tabs stand in the order the pages are built, and the header
    // carries the first page's title.
    auto *tabs = host->findChild<QTabWidget *>(tabsName, Qt::FindDirectChildrenOnly);
    QWidget *header = nullptr;
    if (tabs) {
        header = host->findChild<QWidget *>(descriptor_.panel + QStringLiteral("Header"), Qt::FindDirectChildrenOnly);
    } else {
        auto *hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        header = makeHeader(host);
        hostLayout->addWidget(header);
        tabs = new QTabWidget(host);
        tabs->setObjectName(tabsName);
        hostLayout->addWidget(tabs, 1);
    }
    // Moves this page out of the panel into the tab widget. That is why panel() asks the frame and
    // does not use the parent widget.
    tabs->addTab(this, descriptor_.tab);
    return header;
}

QWidget *RecordPage::panel() const
{
    return frame_.page(descriptor_.panel);
}

QPushButton *RecordPage::button(const QString &name) const
{
    make();
    return findChild<QPushButton *>(name);
}

void RecordPage::makeCounterLabel()
{
    // The label of the type's queue counter; a type without one has none.
    if (!descriptor_.type || !descriptor_.type->counter)
        return;
    const QString name = QLatin1String(descriptor_.type->counter->pageLabel);
    // The notifications make the counter labels of the record pages, at the latest with the page
    // (their maker runs before this one) and with the counts written before; a page places its
    // own. A window without the notifications gets one here.
    counterLabel_ = panel()->findChild<QLabel *>(name);
    if (!counterLabel_) {
        counterLabel_ = new QLabel(QStringLiteral("0 received,   0 in the queue"), panel());
        counterLabel_->setObjectName(name);
        counterLabel_->setTextFormat(Qt::PlainText);
        QPalette red = counterLabel_->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        counterLabel_->setPalette(red);
    }
}

void RecordPage::placeCounterLabel(QWidget *header)
{
    if (!counterLabel_)
        return;
    // The label goes behind the header's stretch, at the right edge. Tabs share one header, so
    // their counters line up there side by side.
    counterLabel_->setParent(header);
    header->layout()->addWidget(counterLabel_);
}

void RecordPage::buildFilterBar(QWidget *bar)
{
    auto *row = new ui::FlowLayout(bar);
    for (const PageListFilter &filter : std::as_const(descriptor_.lists)) {
        QCheckBox *check = makeCheck(filter.checkBox, filter.caption, bar);
        auto *list = namedControl<QComboBox>(bar, filter.list.toLatin1().constData());
        list->setMinimumContentsLength(8);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Stays null for a list of fixed items, and also when there is no data module yet; both
        // cases fill the list from filter.items.
        db::DataSource *names = nullptr;
        if (filter.source == PageListFilter::Source::Departments && DataM)
            names = &DataM->departmentDS;
        else if (filter.source == PageListFilter::Source::Staff && DataM)
            names = &DataM->userDS;
        if (names) {
            // The list uses the data module's own data source as its model, so it shows that
            // table's rows without a copy of the names.
            list->setModel(names);
            list->setModelColumn(nameColumn(*names));
        } else {
            list->addItems(filter.items);
            // findText gives -1 for a text that is not among the items, which leaves the list with
            // nothing chosen.
            list->setCurrentIndex(list->findText(filter.initialText));
        }
        // Starts disabled like its unticked box. clicked fires for the user's clicks and not for
        // setChecked, so code that ticks a box must call EnableFilterList itself.
        list->setEnabled(false);
        connect(check, &QCheckBox::clicked, this, [click = filter.click] {
            if (click)
                click();
        });
        row->addWidget(ui::keepTogether(check, list));
        // Appended in the order of descriptor_.lists; FilterStatement pairs the two by index, so
        // no filter may be skipped here. The same holds for textFilters_ and descriptor_.texts.
        filterLists_.append({check, list});
    }
    for (const PageTextFilter &filter : std::as_const(descriptor_.texts)) {
        auto *caption = new QLabel(filter.caption, bar);
        auto *edit = namedControl<QLineEdit>(bar, filter.edit.toLatin1().constData());
        edit->setMinimumWidth(120);
        caption->setBuddy(edit);
        if (filter.change)
            connect(edit, &QLineEdit::textChanged, this, [change = filter.change] { change(); });
        row->addWidget(ui::keepTogether(caption, edit));
        textFilters_.append(edit);
    }
    if (descriptor_.dates) {
        fromCheck_ = makeCheck(descriptor_.dates->fromCheck, descriptor_.dates->fromCaption, bar);
        fromPicker_ = makePicker(descriptor_.dates->fromPicker, bar);
        toCheck_ = makeCheck(descriptor_.dates->toCheck, descriptor_.dates->toCaption, bar);
        toPicker_ = makePicker(descriptor_.dates->toPicker, bar);
        row->addWidget(ui::keepTogether(fromCheck_, fromPicker_));
        row->addWidget(ui::keepTogether(toCheck_, toPicker_));
    }
}

void RecordPage::EnableFilterList(const QString &checkBox)
{
    make();
    // The box is looked up by its object name; an unknown name changes nothing. Disabling a list
    // keeps its choice, which counts again once the box is ticked.
    for (const auto &[check, list] : filterLists_) {
        if (check->objectName() == checkBox)
            list->setEnabled(check->isChecked());
    }
}

void RecordPage::ResetDatePickers()
{
    // With keepDateTicks the ticks survive, but the dates below still go back to today.
    for (QCheckBox *check : {fromCheck_, toCheck_}) {
        if (check && !descriptor_.keepDateTicks)
            check->setChecked(false);
    }
    for (QDateEdit *picker : {fromPicker_, toPicker_}) {
        if (picker)
            picker->setDate(QDate::currentDate());
    }
}

void RecordPage::OpenPage()
{
    frame_.ShowPage(panel());
    ResetDatePickers();
    // Open is tried only for a closed query, and the message appears only if that fails. A query
    // that is already open keeps its statement and rows when the user comes back to the page.
    if (!query().Active() && !query().Open())
        ui::message(&frame_, QStringLiteral("Database connection failure!"));
}

void RecordPage::NewRecord(const QString &caption, const QList<QPair<QString, QVariant>> &presets)
{
    if (!descriptor_.dialog)
        return;
    // Made before Append, so if the append fails the dialog is discarded without having been
    // shown.
    std::unique_ptr<QDialog> dialog(descriptor_.dialog(&frame_));
    dialog->setWindowTitle(caption);
    if (!query().Append())
        return;
    // Set before exec(), so the dialog's FormActivate already finds these values in the new row.
    // Storing or dropping the row is left to the dialog.
    for (const auto &[field, value] : presets)
        query().setValue(field, value);
    dialog->exec();
}

void RecordPage::EditCurrent()
{
    if (!descriptor_.dialog || !query().Active() || query().IsEmpty())
        return;
    {
        // The block destroys the dialog, and its bound controls with it, before the row is edited
        // again below.
        std::unique_ptr<QDialog> dialog(descriptor_.dialog(&frame_));
        query().Edit();
        dialog->exec();
    }
    // The query's state is tested anew after this, because a closing RecordDialog requeries and
    // can leave it closed or empty.
    if (!descriptor_.openingMarksRead)
        return;
    // An arrival counts as read once its dialog has closed.
    if (query().Active() && !query().IsEmpty() && query().asText(QStringLiteral("sendstate")) == StateNew) {
        query().Edit();
        // The mark for a read arrival is a single space, not an empty string.
        query().setValue(QStringLiteral("sendstate"), QStringLiteral(" "));
        if (!query().Post())
            query().Cancel();
        runCounter();
    }
}

Statement RecordPage::FilterStatement() const
{
    make();
    FilterValues values;
    for (qsizetype i = 0; i < descriptor_.lists.size(); ++i) {
        // Index i means the same filter in both lists, as buildFilterBar filled them in step. An
        // unticked list adds no condition, whatever it shows.
        const auto &[check, list] = filterLists_[i];
        if (!check->isChecked())
            continue;
        const PageListFilter &filter = descriptor_.lists[i];
        switch (filter.source) {
        case PageListFilter::Source::Departments:
            values.department = list->currentText();
            break;
        case PageListFilter::Source::Staff:
            values.name = list->currentText();
            break;
        case PageListFilter::Source::Items:
            values.equals.append({filter.column, list->currentText()});
            break;
        }
    }
    for (qsizetype i = 0; i < descriptor_.texts.size(); ++i) {
        const PageTextFilter &filter = descriptor_.texts[i];
        const QString text = textFilters_[i]->text();
        // An exact filter left empty is skipped, since it would match only rows with an empty
        // column. A "contains" filter is handed on even when empty.
        if (!filter.equals)
            values.contains.append({filter.column, text});
        else if (!text.isEmpty())
            values.equals.append({filter.column, text});
    }
    // In this mode each ticked date is formatted as text and searched for in its own column, so
    // the two boxes are independent conditions and not the ends of a range.
    if (const auto &dates = descriptor_.dates; dates && dates->like) {
        if (fromCheck_->isChecked())
            values.contains.append({dates->column, locale_fmt::DateToStr(fromPicker_->date())});
        if (toCheck_->isChecked())
            values.contains.append({dates->toColumn, locale_fmt::DateToStr(toPicker_->date())});
    } else if (dates) {
        // Here both dates bound one column. With only the first box ticked, `from` is set and `to`
        // keeps its default.
        values.dateColumn = dates->column;
        if (fromCheck_->isChecked())
            values.from = fromPicker_->date();
        if (toCheck_->isChecked())
            values.to = toPicker_->date();
    }
    values.ordered = descriptor_.ordered;
    return BuildFilterStatement(descriptor_.queryStatement, values);
}

void RecordPage::RunQuery()
{
    // A statement the database rejects leaves the grid closed.
    ApplyStatement(query(), FilterStatement());
    query().Open();
}

void RecordPage::ShowAll()
{
    // Runs without parameters and leaves the filter widgets alone: ticks and texts stay and count
    // again at the next RunQuery.
    ApplyStatement(query(), {descriptor_.allStatement, {}});
    query().Open();
}

void RecordPage::markForSending(records::QueueAction action)
{
    // Without a current row nothing happens at all, not even a send run. Cancelling the chooser
    // below only skips the queueing; the run still starts.
    if (!query().Active() || query().IsEmpty())
        return;
    if (const auto choice = ChooseRecipients(&frame_)) {
        // The page's row is merely being browsed, so it must enter edit state before QueueRow
        // writes to it. In a dialog the page has done this beforehand.
        query().Edit();
        records::QueueRow(*descriptor_.type, query(),
                          {choice->ips, CheckerOf(*choice), action, records::QueueOrigin::Page});
        // A failed post is cancelled so that the row doesn't stay in edit state; the user's choice
        // of recipients is then lost.
        if (!query().Post())
            query().Cancel();
    }
    if (descriptor_.type)
        records::StartSend(*descriptor_.type);
}

void RecordPage::SendTo()
{
    markForSending(records::QueueAction::Send);
}

void RecordPage::RequestApproval()
{
    markForSending(records::QueueAction::RequestApproval);
}

void RecordPage::DeleteSelected()
{
    if (!query().Active() || query().IsEmpty())
        return;
    // The descriptor picks the guard: a plain yes/no question or the password prompt. Closing the
    // question without "Yes" counts as a refusal.
    const bool confirmed = descriptor_.deleteAsks
                               ? ui::message(&frame_, QStringLiteral("Are you sure you want to delete it?"), {},
                                             ui::Icon::Warning, ui::Buttons::YesNo)
                                     == ui::Answer::Yes
                               : ConfirmPassword(&frame_);
    if (!confirmed)
        return;
    // Deletes the rows selected in the grid, which can be several; the test at the top only makes
    // sure the query has rows.
    query().deleteRows(ui::selectedRows(grid()));
}

void RecordPage::ClearAll()
{
    if (!ConfirmPassword(&frame_) || !descriptor_.type || !DataM)
        return;
    // No condition is added, so rows hidden by the current filter are deleted as well. It runs on
    // the data module's ExecQuery, which leaves the page's own statement in place for reopen().
    DataM->ExecQuery.setSQL(QStringLiteral("delete from ") + descriptor_.type->table);
    DataM->ExecQuery.ExecSQL();
    reopen();
}

void RecordPage::reopen()
{
    // Runs the statement already set once more, so the last filter applied stays in force.
    query().Close();
    query().Open();
}

void RecordPage::ViewQueue()
{
    if (queueViewer)
        queueViewer(*descriptor_.type);
}

void RecordPage::ReadCurrent()
{
    // With no current row it stays silent. The text comes from the "content" column, so this suits
    // record types that have one.
    if (query().Active() && !query().IsEmpty())
        ReadAloud(query().asText(QStringLiteral("content")));
}

std::optional<DateRange> RecordPage::TickedRange() const
{
    make();
    // Only fromCheck_ is tested for null, because buildFilterBar makes the two boxes together or
    // not at all. Both must be ticked: a single date gives no range.
    if (!fromCheck_ || !fromCheck_->isChecked() || !toCheck_->isChecked())
        return std::nullopt;
    return DateRange{fromPicker_->date(), toPicker_->date()};
}

// Uses the descriptor's own report form, or the shared one if it names none. The query is passed
// as it stands, so the filter last applied, not the one now set in the widgets, decides which rows
// the report gets.
void RecordPage::PrintReport()
{
    (descriptor_.reportForm ? descriptor_.reportForm() : frmPrints())
        ->PrintStatistics(descriptor_.report, query(), TickedRange(), &frame_);
}

void RecordPage::runCounter() const
{
    if (descriptor_.type)
        descriptor_.type->count();
}

}  // namespace records_ui
