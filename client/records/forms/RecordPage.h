#pragma once
// The page of a company record type in the main window, built once for all of them: the read-only
// grid on the type's page query, the filter bar whose ticked parts make the "Query" statement,
// the counter label, and the buttons. A record type's page is a PageDescriptor (its filters,
// columns, statements, report, dialog and buttons) plus the handlers that are truly its own; the
// page's buttons call the pattern's actions below.

#include "client/core/forms/RecordFilter.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/StatisticsReport.h"
#include "platform/db/DataSource.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TmainFrm;

namespace db {
class Query;
}
namespace records {
struct RecordType;
}

namespace records_ui {

class TfrmPrints;

// A list of the filter bar with the check box that enables it.
struct PageListFilter {
    enum class Source {
        Departments,  // the NAME values of T_department; the condition " and department="
        Staff,        // the NAME values of T_user; " and name="
        Items,        // the items below; " and <column>="
    };
    QString checkBox;  // "CheckBox9"
    QString caption;   // "Department"
    QString list;      // the list's name
    Source source = Source::Items;
    QString column;  // the condition's column for Source::Items ("state")
    QStringList items;
    QString initialText;
    // The check box's handler (CheckBox9Click); it calls RecordPage::EnableFilterList.
    std::function<void()> click;
};

// The "From" and "To" date pickers, each with its own check box.
struct PageDateRange {
    QString fromCheck;
    QString fromPicker;
    QString toCheck;
    QString toPicker;
    QString column = QStringLiteral("date");
    // The work-plan page: each ticked picker's date is looked for inside a column of its own
    // (" and fromdate like " "%date%") instead of bounding a range of `column`.
    bool like = false;
    QString toColumn;
    QString fromCaption = QStringLiteral("From");
    QString toCaption = QStringLiteral("To");
};

// A text field of the filter bar: when not empty, " and <column> like " "%text%".
struct PageTextFilter {
    QString edit;     // "Edit5"
    QString caption;  // "Plan Name"
    QString column;   // "planname"
    // The field's change handler (Edit5Change); nothing when empty.
    std::function<void()> change;
    // " and <column>=" the text instead (a staff number), still only when not empty.
    bool equals = false;
};

struct PageButton {
    QString name;     // "Button162"
    QString caption;  // "Query"
    std::function<void()> click;
    QString hint = {};  // the button's tool tip; empty for none
};

struct PageDescriptor {
    QString panel;  // "Panel19"
    QString title;  // "Overtime / Leave"
    const records::RecordType *type = nullptr;
    db::Query *query = nullptr;        // the page query of the data module
    db::DataSource *source = nullptr;  // and its data source
    QString grid;                      // "DBGrid18"
    QList<db::DataSource::Column> columns;
    QString queryStatement;  // base of "Query": "select top 100 * from t_leave where 1=1"
    QString allStatement;    // "All"
    QString sortStatement;   // title clicks: "select top 100 * from t_leave"; empty: no sorting
    QList<PageListFilter> lists;
    QList<PageTextFilter> texts;
    std::optional<PageDateRange> dates;
    // " order by id desc" after the filter (the work-plan page has none).
    bool ordered = true;
    // "Delete" asks "Are you sure you want to delete it?" instead of the password prompt.
    bool deleteAsks = false;
    QList<PageButton> buttons;
    // The grid's double click (DBGrid18DblClick).
    std::function<void()> doubleClick;
    // The column over which the grid writes "Double-click to view"; -1 for none.
    int hintColumn = -1;
    ReportDescriptor report;
    // The type's dialog, created for one use.
    std::function<QDialog *(QWidget *parent)> dialog;
    // The page is a tab of its panel, with this caption: the panel's pages share one tab widget
    // (`panel` + "Tabs") under one heading, the first page's title, where each page's counter
    // label goes. Empty: the page fills its panel.
    QString tab;
    QString tabName;  // the tab's objectName ("TabSheet13")
    // Opening an arrival ("新") from the page marks it read (" ") and runs the counter; false:
    // its send state stays as it is (evaluations, which no counter counts).
    bool openingMarksRead = true;
    // The columns whose titles sort the grid; empty: every column of the grid.
    QStringList sortable;
    // FormatFloat masks the grid shows number columns with, by field ("#,###0.00").
    QList<QPair<QString, QString>> displayMasks;
    // Opening the page keeps the date pickers' ticks (attendance); their dates become today.
    bool keepDateTicks = false;
    // The report form of "Print Report"; empty: the record pages' TfrmPrints.
    std::function<TfrmPrints *()> reportForm;
};

// The read-aloud service, which a later module joins at start-up; nothing is read while none is.
struct ReadAloudService {
    std::function<void(const QString &text)> read;  // a user's "Reading": errors are shown
    std::function<void()> stop;                     // "Stop Reading"
};
void SetReadAloud(ReadAloudService service);
void ReadAloud(const QString &text);
void StopReadAloud();

// Shows the send-queue viewer on a type's page; nothing is shown while no viewer is installed.
using QueueViewer = std::function<void(const records::RecordType &type)>;
void SetQueueViewer(QueueViewer viewer);

class RecordPage : public QWidget {
    Q_OBJECT
public:
    // Shapes the data source now and fills the page panel `descriptor.panel` of the frame when
    // the panel is first shown, or when a control of the page is first asked for.
    RecordPage(TmainFrm &frame, PageDescriptor descriptor);

    const PageDescriptor &descriptor() const { return descriptor_; }
    db::Query &query() const { return *descriptor_.query; }
    TmainFrm &frame() const { return frame_; }
    QWidget *panel() const;
    QTableView *grid() const;
    QPushButton *button(const QString &name) const;

    // Opening the page: shows its panel, resets the date pickers, and opens the page query
    // when it is closed ("Database connection failure!" when that fails).
    void OpenPage();
    // The date pickers to today, unticked.
    void ResetDatePickers();
    // A filter list is enabled exactly while its check box is ticked.
    void EnableFilterList(const QString &checkBox);

    // A new record: the dialog with `caption`, over a row appended to the page query with the
    // preset values.
    void NewRecord(const QString &caption, const QList<QPair<QString, QVariant>> &presets = {});
    // "Edit", "Edit / View", a double click: the dialog over the current row; an arrival ("新")
    // becomes " " once the dialog has closed, and the counter runs.
    void EditCurrent();
    // "Query" and "All".
    Statement FilterStatement() const;
    void RunQuery();
    void ShowAll();
    // "Send to" / "Submit" and "Request approval": the chooser, then the current row marked.
    // The type's send thread is started whatever the chooser returned.
    void SendTo();
    void RequestApproval();
    // "Delete" (the selected rows) and "Clear" (every row of the table), behind the password.
    void DeleteSelected();
    void ClearAll();
    // "View the queue": the viewer on the page's type.
    void ViewQueue();
    // "Reading": the current row's `content`, when the grid has rows.
    void ReadCurrent();
    // "Print Report": the statistics report over the page's current statement.
    void PrintReport();
    // Both pickers ticked: their dates.
    std::optional<DateRange> TickedRange() const;

private:
    void build();
    // The page's widgets made, when they are not yet.
    void make() const;
    void makeCounterLabel();
    QWidget *makeHeader(QWidget *parent);
    QWidget *placeInTab();
    void buildFilterBar(QWidget *bar);
    void placeCounterLabel(QWidget *header);
    void markForSending(records::QueueAction action);
    void runCounter() const;
    void reopen();

    TmainFrm &frame_;
    PageDescriptor descriptor_;
    QTableView *grid_ = nullptr;
    QLabel *counterLabel_ = nullptr;
    QList<QPair<QCheckBox *, QComboBox *>> filterLists_;
    QList<QLineEdit *> textFilters_;
    QCheckBox *fromCheck_ = nullptr;
    QDateEdit *fromPicker_ = nullptr;
    QCheckBox *toCheck_ = nullptr;
    QDateEdit *toPicker_ = nullptr;
};

}  // namespace records_ui
