/*
 * Describes the four print forms of the personal pages as data for CardReport: names, captions and
 * the columns of the query each one prints. The functions at the end hand out one kept form of
 * each kind through keptForm. DataM must exist before the first of these calls, because the
 * constructors take their query from it, and mainFrm should be set by then, because it becomes the
 * parent.
 */
#include "client/desk/forms/PersonalReports.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"

#include <QPointer>

namespace {

using records_ui::CardDescriptor;

// The static pointer exists once for each Form type, so the four forms do not share it. When the
// main window deletes a form, the QPointer turns null and the next call makes a new one instead of
// returning a dangling pointer.
template <class Form>
Form *keptForm()
{
    static QPointer<Form> form;
    if (!form)
        form = new Form(mainFrm);
    return form;
}

}  // namespace

// Each inner pair is a caption and the plan column printed with it. The column names are plain
// strings that the compiler cannot check, so a column renamed in the table has to be renamed here
// as well.
TplanPrintFrm::TplanPrintFrm(QWidget *parent)
    : CardReport({QStringLiteral("planPrintFrm"),
                  QStringLiteral("Print Plan"),
                  QStringLiteral("NAME"),
                  {{QStringLiteral("Make Date："), QStringLiteral("FROMDATE")},
                   {QStringLiteral("Realize Date："), QStringLiteral("TODATE")},
                   {QStringLiteral("Author："), QStringLiteral("AUTHOR")}},
                  QStringLiteral("CONTENT")},
                 DataM->planQuery, parent)
{
}

TmemoPrintFrm::TmemoPrintFrm(QWidget *parent)
    : CardReport({QStringLiteral("memoPrintFrm"),
                  QStringLiteral("Print Memo"),
                  QStringLiteral("TITLE"),
                  {{QStringLiteral("Memo Date: "), QStringLiteral("DATE")}},
                  QStringLiteral("CONTENT")},
                 DataM->memoQuery, parent)
{
}

// DATE takes the place that NAME and TITLE have in the plan and memo cards, so it is not repeated
// among the pairs. The mood comes from the column HEART.
TdiaryPrintFrm::TdiaryPrintFrm(QWidget *parent)
    : CardReport({QStringLiteral("diaryPrintFrm"),
                  QStringLiteral("Print Diary"),
                  QStringLiteral("DATE"),
                  {{QStringLiteral("Weather:"), QStringLiteral("WEATHER")},
                   {QStringLiteral("Mood:"), QStringLiteral("HEART")}},
                  QStringLiteral("CONTENT")},
                 DataM->diaryQuery, parent)
{
}

// The two places that hold a title column and CONTENT in the other forms stay empty here; name and
// memo are ordinary entries of the list. Some captions differ from their columns: "MSN:" prints
// QQ, "Vocational:" prints JOB and "Hobby:" prints FAV.
TlinkmanPrintFrm::TlinkmanPrintFrm(QWidget *parent)
    : CardReport({QStringLiteral("linkmanPrintFrm"),
                  QStringLiteral("打印联系人"),
                  {},
                  {{QStringLiteral("First Name:"), QStringLiteral("NAME")},
                   {QStringLiteral("Last Name:"), QStringLiteral("NAME2")},
                   {QStringLiteral("Phone"), QStringLiteral("TEL")},
                   {QStringLiteral("Mobile:"), QStringLiteral("MOBILE")},
                   {QStringLiteral("Fax:"), QStringLiteral("FAX")},
                   {QStringLiteral("MSN:"), QStringLiteral("QQ")},
                   {QStringLiteral("E-mail:"), QStringLiteral("EMAIL")},
                   {QStringLiteral("Address"), QStringLiteral("ADDR")},
                   {QStringLiteral("Company:"), QStringLiteral("COMPANY")},
                   {QStringLiteral("Kind:"), QStringLiteral("KIND")},
                   {QStringLiteral("Vocational:"), QStringLiteral("JOB")},
                   {QStringLiteral("Position:"), QStringLiteral("POSITION")},
                   {QStringLiteral("Sex:"), QStringLiteral("SEX")},
                   {QStringLiteral("Birthday:"), QStringLiteral("BIRTHDAY")},
                   {QStringLiteral("URL:"), QStringLiteral("URL")},
                   {QStringLiteral("Married:"), QStringLiteral("MARRIAGE")},
                   {QStringLiteral("Hobby:"), QStringLiteral("FAV")},
                   {QStringLiteral("Memo"), QStringLiteral("MEMO")}},
                  {},
                  3},
                 DataM->linkmanQuery, parent)
{
}

// The returned form belongs to the main window, so a caller must not delete it; the same holds for
// the three functions below.
TplanPrintFrm *planPrintFrm()
{
    return keptForm<TplanPrintFrm>();
}

TmemoPrintFrm *memoPrintFrm()
{
    return keptForm<TmemoPrintFrm>();
}

TdiaryPrintFrm *diaryPrintFrm()
{
    return keptForm<TdiaryPrintFrm>();
}

TlinkmanPrintFrm *linkmanPrintFrm()
{
    return keptForm<TlinkmanPrintFrm>();
}
