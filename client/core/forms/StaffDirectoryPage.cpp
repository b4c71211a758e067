/*
 * Builds the address book section of Panel14 and carries out its buttons on the data module's two
 * tables, departmentT and userT. The grids and edits are bound to the tables' sources, so the
 * handlers take their values from the table's current row instead of from the widgets. "Add" and
 * "Edit" open a row for typing, and "Save" checks its fields and posts it. Import, export and
 * emptying work through the database connection or a separate query, so the handlers that change
 * rows that way must refresh both tables afterwards. DataM has to exist before a handler runs.
 */
#include "client/core/forms/StaffDirectoryPage.h"

#include "client/core/Lifecycle.h"
#include "client/core/Linkmans.h"
#include "client/core/StaffDirectory.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Shared by the "Save" handlers of both tables, which show it when IsDirectoryText refuses a
// value.
const QString BadTextMessage = QStringLiteral("Name and Department can not hold \";\", \"|\" or a line break!");
const QString BadIPMessage = QStringLiteral("IP address is not right!");

QTableView *makeGrid(QWidget *parent, const char *name)
{
    auto *grid = namedControl<QTableView>(parent, name);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The stretch at the end takes the spare width, so the buttons keep together on the left. The row
// is made without a parent; the layout it is added to becomes its owner.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

// "Delete" of either table: nothing to delete, or the warning question first.
void deleteCurrentRow(QWidget *parent, db::Query &table)
{
    if (table.RecordCount() == 0) {
        ui::message(parent, QStringLiteral("No Records delete!"));
        return;
    }
    // The row goes only on a Yes; after any other answer the table is left as it was.
    if (ui::message(parent, QStringLiteral("Are you sure you want to delete it?"), {}, ui::Icon::Warning,
                    ui::Buttons::YesNo)
        == ui::Answer::Yes)
        table.Delete();
}

// The columns of the two tables' grids. Setting a source's columns resets every view over it
// (the chat page's contacts too), so the same columns are not set again.
void shapeSource(db::DataSource &source, const QList<db::DataSource::Column> &columns)
{
    // The counts are compared first, so the loop does not run on lists of different length. For
    // userDS shaped a second time, 3 columns meet 3, the fields NAME, DEPARTMENT and IP and their
    // titles match, and setColumns is not called.
    bool same = source.columnCount() == columns.size();
    for (int i = 0; same && i < columns.size(); ++i)
        same = source.fieldOfColumn(i) == columns[i].field
               && source.headerData(i, Qt::Horizontal).toString() == columns[i].title;
    if (!same)
        source.setColumns(columns);
}

// Called by both InstallStaffDirectory and the constructor; the later call normally finds the
// columns in place and changes nothing.
void shapeSources()
{
    shapeSource(DataM->departmentDS, {{QStringLiteral("NAME"), QStringLiteral("Department List")}});
    shapeSource(DataM->userDS, {{QStringLiteral("NAME"), QStringLiteral("Name")},
                                {QStringLiteral("DEPARTMENT"), QStringLiteral("Department")},
                                {QStringLiteral("IP"), QStringLiteral("IP")}});
}

}  // namespace

// Makes the widgets and layouts first, then connects the buttons, and binds to the data last,
// because that part is left out when there is no data module.
StaffDirectoryPage::StaffDirectoryPage(QWidget *parent) : QGroupBox(QStringLiteral("velbo address book"), parent)
{
    setObjectName(QStringLiteral("StaffDirectoryGroup"));

    auto *departments = new QGroupBox(QStringLiteral("Departments set up"), this);
    DBGrid26 = makeGrid(departments, "DBGrid26");
    DBEdit4 = namedControl<QLineEdit>(departments, "DBEdit4");
    Button217 = namedButton(departments, "Button217", QStringLiteral("Add"));
    Button182 = namedButton(departments, "Button182", QStringLiteral("Delete"));
    Button116 = namedButton(departments, "Button116", QStringLiteral("Save"));
    auto *departmentColumn = new QVBoxLayout(departments);
    departmentColumn->addWidget(DBGrid26, 1);
    departmentColumn->addWidget(DBEdit4);
    departmentColumn->addLayout(buttonRow({Button217, Button182, Button116}));

    auto *staff = new QGroupBox(QStringLiteral("Staff"), this);
    DBEdit1 = namedControl<QLineEdit>(staff, "DBEdit1");
    DBEdit2 = namedControl<QLineEdit>(staff, "DBEdit2");
    DBLookupComboBox2 = namedControl<QComboBox>(staff, "DBLookupComboBox2");
    DBGrid27 = makeGrid(staff, "DBGrid27");
    Button187 = namedButton(staff, "Button187", QStringLiteral("Add"));
    Button191 = namedButton(staff, "Button191", QStringLiteral("Delete"));
    Button193 = namedButton(staff, "Button193", QStringLiteral("Edit"));
    Button194 = namedButton(staff, "Button194", QStringLiteral("Save"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), DBEdit1);
    fields->addRow(QStringLiteral("Department"), DBLookupComboBox2);
    fields->addRow(QStringLiteral("IP"), DBEdit2);
    auto *staffColumn = new QVBoxLayout(staff);
    staffColumn->addWidget(DBGrid27, 1);
    staffColumn->addLayout(fields);
    staffColumn->addLayout(buttonRow({Button187, Button191, Button193, Button194}));

    Button183 = namedButton(this, "Button183", QStringLiteral("Import Address Book"));
    Button184 = namedButton(this, "Button184", QStringLiteral("Export Address Book"));
    Button195 = namedButton(this, "Button195", QStringLiteral("Empty Address Book"));

    auto *tables = new QHBoxLayout;
    tables->addWidget(departments, 1);
    tables->addWidget(staff, 2);
    auto *column = new QVBoxLayout(this);
    column->addLayout(tables, 1);
    column->addLayout(buttonRow({Button183, Button184, Button195}));

    // Pairs each button with its handler. A button added to the section needs an entry here, or
    // its click does nothing.
    const std::pair<QPushButton *, void (StaffDirectoryPage::*)()> handlers[] = {
        {Button217, &StaffDirectoryPage::Button217Click}, {Button182, &StaffDirectoryPage::Button182Click},
        {Button116, &StaffDirectoryPage::Button116Click}, {Button187, &StaffDirectoryPage::Button187Click},
        {Button191, &StaffDirectoryPage::Button191Click}, {Button193, &StaffDirectoryPage::Button193Click},
        {Button194, &StaffDirectoryPage::Button194Click}, {Button183, &StaffDirectoryPage::Button183Click},
        {Button184, &StaffDirectoryPage::Button184Click}, {Button195, &StaffDirectoryPage::Button195Click},
    };
    for (const auto &[button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);

    if (!DataM)
        return;
    shapeSources();
    ui::bindGrid(DBGrid26, &DataM->departmentDS);
    ui::bindGrid(DBGrid27, &DataM->userDS);
    ui::bindEdit(DBEdit4, &DataM->departmentDS, QStringLiteral("NAME"));
    ui::bindEdit(DBEdit1, &DataM->userDS, QStringLiteral("NAME"));
    ui::bindEdit(DBEdit2, &DataM->userDS, QStringLiteral("IP"));
    // The choices come from the department table's NAME, while the value chosen belongs to the
    // DEPARTMENT field of the current staff row.
    ui::bindLookup(DBLookupComboBox2, &DataM->userDS, QStringLiteral("DEPARTMENT"), &DataM->departmentDS,
                   QStringLiteral("NAME"));
    connect(DBGrid27, &QTableView::clicked, this, &StaffDirectoryPage::DBGrid27CellClick);
}

// Starts a new row without storing it; "Save" posts it after the checks.
void StaffDirectoryPage::Button217Click()
{
    DataM->departmentT.Append();
}

void StaffDirectoryPage::Button182Click()
{
    deleteCurrentRow(this, DataM->departmentT);
}

// A refused name returns before Post, so the row stays unsaved and can be corrected.
void StaffDirectoryPage::Button116Click()
{
    db::Query &departments = DataM->departmentT;
    const QString name = departments.asText(QStringLiteral("NAME"));
    if (name.isEmpty()) {
        ui::message(this, QStringLiteral("Name and Department can not be empty!"));
        return;
    }
    if (!IsDirectoryText(name)) {
        ui::message(this, BadTextMessage);
        return;
    }
    departments.Post();
}

void StaffDirectoryPage::Button187Click()
{
    DataM->userT.Append();
}

void StaffDirectoryPage::Button191Click()
{
    deleteCurrentRow(this, DataM->userT);
}

void StaffDirectoryPage::Button193Click()
{
    DataM->userT.Edit();
}

// The checks run in order and stop at the first failure, so one message is shown at a time. With
// the name "Ann" and no IP, the name passes, the empty IP gives its own message, and the address
// format is not looked at.
void StaffDirectoryPage::Button194Click()
{
    db::Query &users = DataM->userT;
    const QString name = users.asText(QStringLiteral("NAME"));
    const QString ip = users.asText(QStringLiteral("IP"));
    if (name.isEmpty()) {
        ui::message(this, QStringLiteral("Name can not be empty!"));
        return;
    }
    if (ip.isEmpty()) {
        ui::message(this, QStringLiteral("IP addresses can not be empty!"));
        return;
    }
    if (!IsDirectoryText(name) || !IsDirectoryText(users.asText(QStringLiteral("DEPARTMENT")))) {
        ui::message(this, BadTextMessage);
        return;
    }
    if (!IsDottedIPv4(ip)) {
        ui::message(this, BadIPMessage);
        return;
    }
    // The rows are read again only after a successful Post, since a requery drops a row that was
    // typed but not saved.
    if (users.Post())
        users.Requery();
}

// A click in the staff grid does the same as the "Edit" button; the department grid has no such
// handler.
void StaffDirectoryPage::DBGrid27CellClick()
{
    DataM->userT.Edit();
}

void StaffDirectoryPage::Button183Click()
{
    const QString fileName = ui::getOpenFileName(this);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    AddressBook book;
    // The whole file is decoded before the database is touched, so a file in the wrong format
    // changes nothing.
    if (!DecodeAddressBook(file.readAll(), &book)) {
        ui::message(this, ImportFormatMessage);
        return;
    }
    // The file's rows go in together or not at all; a row typed but not saved is dropped, as it
    // has not passed the directory's rules.
    const bool imported = AppendAddressBook(DataM->ADOConnection1, book);
    // The import writes through the connection, past the two open tables, so both are read again.
    // This happens whether or not the rows went in; only the message depends on the result.
    DataM->departmentT.Requery();
    DataM->userT.Requery();
    if (imported)
        ui::message(this, QStringLiteral("Import success!"));
}

void StaffDirectoryPage::Button184Click()
{
    const QString fileName = ui::getSaveFileName(this);
    if (fileName.isEmpty())
        return;
    AddressBook book;
    // The book is read before the file is opened, because Truncate empties an existing file at
    // once; a failed read leaves that file as it was.
    if (!ReadAddressBook(DataM->ADOConnection1, &book))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QByteArray bytes = EncodeAddressBook(book);
    // QFile buffers what it is given, so a full byte count alone does not show that the data was
    // handed on; the flush must succeed too before success is reported.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return;
    ui::message(this, QStringLiteral("Export success!"));
}

void StaffDirectoryPage::Button195Click()
{
    db::Query &scratch = DataM->ExecQuery;
    for (const char *statement : {"delete from t_user", "delete from t_department"}) {
        scratch.setSQL(QLatin1String(statement));
        scratch.ExecSQL();
    }
    // The deletes ran through ExecQuery, so both tables are closed and opened again to take up the
    // emptied state.
    for (db::Query *table : {&DataM->userT, &DataM->departmentT}) {
        table->Close();
        table->Open();
    }
}

void InstallStaffDirectory(TmainFrm &frame)
{
    // The tables' sources are shaped now, whether or not the page is ever shown; the section's
    // widgets are made at the page's first showing.
    if (DataM)
        shapeSources();
    frame.addPageMaker(QStringLiteral("Panel14"), [&frame] {
        QWidget *page = frame.page(QStringLiteral("Panel14"));
        QLayout *layout = page->layout();
        // The personal settings section shares this page, and whichever maker runs first creates
        // the layout. That section inserts itself at position 0 and this one is added at the end,
        // so their order on the page does not depend on which came first.
        if (!layout)
            layout = new QVBoxLayout(page);
        layout->addWidget(new StaffDirectoryPage(page));
    });

    frame.addCreateStep(TmainFrm::CreateStep::WriteLinkmans, [] {
        QString error;
        // The map must exist before it is written; when creating it fails, the write is skipped
        // and the error text is thrown out of the step.
        if (!CreateLinkmansMap(&error) || !WriteLinkmans(&error))
            throw std::runtime_error(error.toStdString());
    });
    // RunVelbo runs this same phase when the login does not succeed, as FormCreate comes before
    // the login.
    lifecycle::onClose(lifecycle::ClosePhase::CloseSharedMemory, [] { CloseLinkmansMap(); });
}
