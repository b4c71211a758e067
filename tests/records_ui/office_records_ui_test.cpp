// The pages and dialogs of business trips, expenses and loans, assets and documents on a real
// main window over a real database file. The recipient chooser, the password prompt, the file
// dialog and the desktop are answered or recorded by the test; send runs reach nobody.

#include "RecordsUiFixture.h"

#include "client/core/StaffDirectory.h"
#include "client/core/forms/Startup.h"
#include "client/exchange/forms/TfrmMsg.h"
#include "client/records/forms/AssetPage.h"
#include "client/records/forms/DocPage.h"
#include "client/records/forms/EvectionPage.h"
#include "client/records/forms/ExpensePage.h"
#include "client/records/forms/TfrmAsset.h"
#include "client/records/forms/TfrmDoc.h"
#include "client/records/forms/TfrmEvection.h"
#include "client/records/forms/TfrmExpense.h"
#include "client/records/forms/TfrmPrints.h"
#include "platform/locale/Locale.h"
#include "platform/shell/Shell.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace records_ui_test;

// Each test follows one path: put rows in by SQL where it needs them, open the page through its
// launch handler, work a modal dialog from a callback, and read the table back as text with the
// columns joined by '|'. A modal dialog holds up the code that opened it, so its callback must be
// registered first; openNext() keeps that order for record dialogs and printReport() for previews.
// nextChoice and the next file name are likewise set before the click that asks for them.
// Functions ending in _data feed their rows to the test of the same name.
class OfficeRecordsUiTest : public QObject, public RecordsUiFixture {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row. The tests depend
    // on it for empty tables: several read a whole table and expect just the row they made.
    void init() { setUpRecords(); }
    void cleanup()
    {
        // The document test installs a handler that refers to a list on its own stack. The handler
        // has to go before anything else can call it, or it would write to a list that no longer
        // exists.
        shell::setHandler(nullptr);
        tearDownRecords();
    }

    void launchEntriesOpenTheirPages()
    {
        // A widget counts as visible only while its ancestors are shown, so without this the
        // isVisible() checks below would fail even for the right page.
        frame->show();
        struct Entry {
            const char *image, *label, *caption, *panel, *counter;
        };
        // One row per launch entry: the picture to click, its label and caption, the page it must
        // bring up, and the counter on that page. Clicking Image31, for instance, must show
        // Panel20, whose counter is Label216.
        const Entry entries[] = {
            {"Image31", "Label85", "Evection", "Panel20", "Label216"},
            {"Image32", "Label87", "Expense/Loan", "Panel21", "Label217"},
            {"Image34", "Label89", "Asset", "Panel23", "Label225"},
            {"Image47", "Label179", "Documents", "Panel39", "Label244"},
        };
        for (const Entry &e : entries) {
            auto *image = launchEntry<QToolButton>("leftPanel6", e.image);
            auto *label = launchEntry<QLabel>("leftPanel6", e.label);
            // A failed check returns from the test, so the pointers are tested before label and
            // image are used. The image name is passed along to tell which row of the table
            // failed.
            QVERIFY2(image && label, e.image);
            QCOMPARE(label->text(), QLatin1String(e.caption));
            image->click();
            QVERIFY2(frame->page(QLatin1String(e.panel))->isVisible(), e.panel);
            QCOMPARE(control<QLabel>(e.counter)->text(), QStringLiteral("0 received,   0 in the queue"));
        }
        // Checked after the loop and not inside it, so it also shows that opening a later page
        // leaves the queries of the earlier ones active.
        QVERIFY(DataM->TEvectionQuery.Active() && DataM->TExpenseQuery.Active() && DataM->TAssetQuery.Active()
                && DataM->TDocQuery.Active());
        QVERIFY(messages.isEmpty());
    }

    // Business trips.

    void tripStartsFromTheUserAndKeepsItsIdentity()
    {
        evectionPage->Image31Click();
        QString msgid;
        openNext<TfrmEvection>(
            [&](TfrmEvection *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Apply"));
                QCOMPARE(d->dateEdit->text(), locale_fmt::DateToStr(QDate::currentDate()));
                // Both the text field and the date picker must start from today; the test then
                // moves only the picker, and the stored date shows that the picker decides.
                QCOMPARE(d->dt1->date(), QDate::currentDate());
                QCOMPARE(d->departmentEdit->text(), MyDepartment);
                QCOMPARE(d->nameEdit->text(), Me);
                QCOMPARE(d->stateEdit->text(), QStringLiteral("--"));
                QCOMPARE(d->daysEdit->text(), QStringLiteral("1"));
                d->dt1->setDate(QDate(2026, 12, 24));
                // Five characters over the limit are set in one go, so the memo has to cut set
                // text as well as typed text. The length of 4000 read from the table below is the
                // same limit, seen after saving.
                d->descriptionMemo->setPlainText(QString(TfrmEvection::TextMaxLength + 5, u'行'));
                QCOMPARE(d->descriptionMemo->toPlainText().size(), TfrmEvection::TextMaxLength);
                d->reportMemo->setPlainText(QStringLiteral("顺利"));
                d->Button9->click();
            },
            [] { evectionPage->Button166Click(); });
        // The empty field between "--" and 4000 is sendstate: saving alone queues nothing. The
        // date is the picker's 2026-12-24, and days keeps its starting value 1.
        QCOMPARE(database->rows(QStringLiteral("select date, days, state, sendstate, length(description), report "
                                               "from T_evection")),
                 QStringList{QStringLiteral("2026-12-24|1|--||4000|顺利")});
        msgid = database->rows(QStringLiteral("select MsgID from T_evection")).value(0);
        // The identity begins with the day the record was made, not with the day of the trip,
        // which was set to 2026-12-24 above.
        QVERIFY(msgid.startsWith(locale_fmt::DateToStr(QDate::currentDate())));

        // Requesting approval later keeps the identity the record got when it was created.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12"), QStringLiteral("127.0.0.13")},
                                     QStringLiteral("(销售)李四;(财务)王五;")};
        openNext<TfrmEvection>([](TfrmEvection *d) { d->Button1->click(); }, [] { evectionPage->EditViewClick(); });
        // The send run works on threads of its own and the next check reads columns that belong to
        // sending, so the test waits for them to end first.
        QVERIFY(records::WaitForSendThreads(60000));
        // The chooser's names end in a semicolon, which is dropped before they are stored as
        // checker, while the two addresses are joined with one. The English text goes into state
        // and the Chinese one into sendstate. Appending msgid to the expected row proves that the
        // second save updated the record and did not give it a new identity.
        QCOMPARE(database->rows(QStringLiteral("select state, checker, sendto, sendstate, MsgID from T_evection")),
                 QStringList{QStringLiteral("Request approval|(销售)李四;(财务)王五|127.0.0.12;127.0.0.13|待审批|")
                             + msgid});
    }

    // The six rows are shared with the expense dialog, so changing them in approvalRules() changes
    // what both dialogs must do.
    void tripDialogRules_data() { approvalRules(); }
    void tripDialogRules()
    {
        QFETCH(bool, own);
        QFETCH(QString, state);
        QFETCH(bool, request);
        QFETCH(bool, sign);
        QFETCH(bool, sendTo);
        // The name is the same in both cases and only the department differs. A namesake in
        // another department must therefore count as somebody else.
        insert(QStringLiteral("insert into T_evection (department, name, date, days, state, MsgID) values "
                              "('%1', '张三', 'no date', 2, '%2', 'e1')")
                   .arg(own ? MyDepartment : QStringLiteral("销售"), state));
        evectionPage->Image31Click();
        openNext<TfrmEvection>(
            [&](TfrmEvection *d) {
                // The title tells the two uses of the dialog apart: a stored row opens as
                // "Business Travel", a new one as "Apply".
                QCOMPARE(d->windowTitle(), QStringLiteral("Business Travel"));
                QCOMPARE(d->Button1->isEnabled(), request);
                QCOMPARE(d->Button4->isEnabled(), sign);
                QCOMPARE(d->Button5->isEnabled(), sendTo);
                // For somebody else's row the text fields turn read-only while the date picker is
                // disabled, so the two kinds of control need different checks.
                QCOMPARE(d->descriptionMemo->isReadOnly(), !own);
                QCOMPARE(d->reportMemo->isReadOnly(), !own);
                QCOMPARE(d->daysEdit->isReadOnly(), !own);
                QCOMPARE(d->dt1->isEnabled(), own);
                QCOMPARE(d->dateEdit->text(), QStringLiteral("no date"));  // shown as stored
                d->Button2->click();
            },
            [] { evectionPage->DBGrid19DblClick(); });
        // The picker cannot hold "no date" as a date. Looking at a row and leaving by Button2 must
        // not put the picker's value in place of the stored text.
        QCOMPARE(database->rows(QStringLiteral("select date from T_evection")), QStringList{QStringLiteral("no date")});
    }

    void tripReportCountsThePageRows()
    {
        // Two rows are signed and one is not. The report below must count 2 trips and 2.5 + 4 =
        // 6.5 days; if the state condition were ignored, it would show 3 and 7.5.
        for (const char *row : {"'财务', '张三', '2026-03-02', 2.5, 'Signed'", "'销售', '李四', '2026-03-05', 4, 'Signed'",
                                "'财务', '王五', '2026-04-01', 1, 'Request approval'"})
            insert(QStringLiteral("insert into T_evection (department, name, date, days, state) values (%1)")
                       .arg(QString::fromUtf8(row)));
        evectionPage->Image31Click();
        // The condition takes a tick and a choice in the list, and the page's rows change only
        // when the query button's handler runs after both.
        control<QCheckBox>("CheckBox16")->click();
        control<QComboBox>("EvectionStateList")->setCurrentText(QStringLiteral("Signed"));
        evectionPage->Button168Click();
        // The leading space belongs to the report's title and is compared too. The figures follow
        // in the order in which the report lists its summaries, here the count and then the days.
        QCOMPARE(printReport(QStringLiteral("Button279"), QStringLiteral("RepEvection")),
                 (QStringList{QStringLiteral(" Travel statistics"), "2", "6.5"}));
    }

    // Expenses and loans.

    void expenseDialogRules_data()
    {
        // This call has to come first because it declares the columns; Qt Test needs them before a
        // row can be added.
        approvalRules();
        // Once the money is received, all three approval buttons are shut, for the applicant as
        // well as for others.
        QTest::newRow("own, received") << true << QStringLiteral("Have received") << false << false << false;
        QTest::newRow("other's, received") << false << QStringLiteral("Have received") << false << false << false;
    }
    void expenseDialogRules()
    {
        QFETCH(bool, own);
        QFETCH(QString, state);
        QFETCH(bool, request);
        QFETCH(bool, sign);
        QFETCH(bool, sendTo);
        insert(QStringLiteral("insert into T_expense (kind, department, name, date, money, state, MsgID) values "
                              "('Loan', '%1', '张三', '2026-03-01', 100, '%2', 'x1')")
                   .arg(own ? MyDepartment : QStringLiteral("销售"), state));
        // Worked out from the state instead of being a column of its own, so the rows shared with
        // the trips need no extra value.
        const bool received = state == QStringLiteral("Have received");
        expensePage->Image32Click();
        openNext<TfrmExpense>(
            [&](TfrmExpense *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Reimbursement and Loan"));
                QCOMPARE(d->Button1->isEnabled(), request);
                QCOMPARE(d->Button4->isEnabled(), sign);
                QCOMPARE(d->Button5->isEnabled(), sendTo);
                // Button6 calls the applicant, so it is never open on one's own row. For another's
                // row it is open at "--" and "Signed", and shut at "Request approval" and "Have
                // received".
                QCOMPARE(d->Button6->isEnabled(), !own && !received && state != QStringLiteral("Request approval"));
                // Button3 depends on the state alone: another's signed row still has it enabled,
                // although the fields below are locked there.
                QCOMPARE(d->Button3->isEnabled(), !received);
                // The amount and the kind need both conditions, one's own row and money not yet
                // received. An own row that is "Signed" can still be edited, while an own row that
                // is "Have received" cannot.
                QCOMPARE(d->moneyEdit->isEnabled(), own && !received);
                QCOMPARE(d->kindBox->isEnabled(), own && !received);
                QCOMPARE(d->explainMemo->isReadOnly(), !own || received);
                // Button2 is how the test leaves the dialog, and it must work for each combination
                // of author and state.
                QVERIFY(d->Button2->isEnabled());
                d->Button2->click();
            },
            [] { expensePage->Button284Click(); });
    }

    void expenseMessageCallsTheApplicant()
    {
        insert(QStringLiteral("insert into T_expense (kind, department, name, date, money, state, MsgID, Replyto) "
                              "values ('Reimbursement', '销售', '李四', '2026-03-01', 80, 'Signed', 'x2', "
                              "'10.1.2.3')"));
        expensePage->Image32Click();
        // Two modal forms are nested here: the message form opens from inside the expense dialog's
        // callback. This flag is for the inner one, as openNext() watches only the outer one.
        bool formSeen = false;
        openNext<TfrmExpense>(
            [&](TfrmExpense *d) {
                QVERIFY(d->Button6->isEnabled());
                // The inner callback is registered just before the click that opens the message
                // form, because that click returns only when the form has closed again.
                onNextModal<TfrmMsg>(
                    [](TfrmMsg *m) {
                        // The recipient is built from the row as "(department)name", the same
                        // shape the recipient chooser gives.
                        QCOMPARE(m->DBMemo2->toPlainText(), QStringLiteral("(销售)李四"));
                        QCOMPARE(m->DBMemo1->toPlainText(), QStringLiteral("Please come recipients!"));
                        // The count is checked before the first entry is read; if it differs, the
                        // macro returns from the callback and the entry is left alone. The address
                        // must be the row's Replyto, as no chooser was answered here.
                        QCOMPARE(RecipientCount, 1);
                        QCOMPARE(Recipients[0].IP, QStringLiteral("10.1.2.3"));
                        QVERIFY(m->Button1->isEnabled() && m->Button3->isEnabled());
                        QVERIFY(!m->Button4->isEnabled() && !m->Button5->isEnabled());
                        m->Button2->click();
                    },
                    &formSeen);
                d->Button6->click();
            },
            [] { expensePage->DBGrid20DblClick(); });
        // If Button6 opened no form, none of the inner checks would run and the test would pass
        // without them. This flag turns that case into a failure.
        QVERIFY(formSeen);
        // The state moves on from "Signed" although the test presses nothing but Button2 in the
        // message form, so calling the applicant is enough to record it.
        QCOMPARE(database->rows(QStringLiteral("select state from T_expense")),
                 QStringList{QStringLiteral("Have been notified")});
    }

    void expenseReportCountsByKind()
    {
        // Reimbursements come to 120.5 + 30 = 150.5 from two rows. The one loan of 1000 is joined
        // by the 250 entered in the dialog below, which gives 1250 from two rows.
        for (const char *row : {"'Reimbursement', 120.5", "'Reimbursement', 30", "'Loan', 1000"})
            insert(QStringLiteral("insert into T_expense (kind, money, department, name, state) values (%1, '财务', "
                                  "'张三', 'Signed')")
                       .arg(QString::fromUtf8(row)));
        expensePage->Image32Click();
        openNext<TfrmExpense>(
            [](TfrmExpense *d) {
                QCOMPARE(d->kindBox->currentText(), QStringLiteral("Loan"));
                QCOMPARE(d->moneyEdit->text(), QStringLiteral("0"));
                QTest::keyClicks(d->moneyEdit, QStringLiteral("x"));  // not a number: refused
                d->moneyEdit->clear();
                // Typed and not set, because only key events pass through the field's key
                // handling. The field is emptied first, as typing would otherwise add to the text
                // already there.
                QTest::keyClicks(d->moneyEdit, QStringLiteral("250"));
                d->Button3->click();
            },
            [] { expensePage->Button161Click(); });
        expensePage->Button173Click();
        // After the title come the count and the sum of the reimbursements, then the count and the
        // sum of the loans. The last pair, 2 and 1250, shows that the loan just entered is
        // included.
        QCOMPARE(printReport(QStringLiteral("Button287"), QStringLiteral("RepExpense")),
                 (QStringList{QStringLiteral(" Reimbursement / loan statistics"), "2", "150.5", "2", "1250"}));
    }

    // Assets.

    void assetNeedsANameAndAStateAndSendToStaysOpen()
    {
        assetPage->Image34Click();
        openNext<TfrmAsset>(
            [this](TfrmAsset *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Register"));
                // toLongLong() sets this to false for an empty text and for one that is not a
                // whole number, so the check asks for a proposed number without fixing its value.
                bool digits = false;
                d->noEdit->text().toLongLong(&digits);
                QVERIFY(digits);
                QCOMPARE(d->departmentEdit->text(), MyDepartment);
                QCOMPARE(d->DBLookupComboBox19->currentText(), MyDepartment);
                QCOMPARE(d->DBLookupComboBox20->currentText(), Me);
                QCOMPARE(d->stateBox->currentText(), QStringLiteral("Normal"));
                // The state already reads "Normal", so the refusal can only come from the empty
                // name. The dialog must stay open and keep what was entered.
                d->Button1->click();
                QCOMPARE(messages, QStringList{QStringLiteral("Asset Name and State can not be empty! ")});
                QVERIFY(d->isVisible());
                d->titleEdit->setText(QStringLiteral("投影仪"));
                // The proposed number may be replaced by a text with letters, which is stored
                // unchanged.
                d->noEdit->setText(QStringLiteral("A-7"));
                // findText() gives -1 when the name is not in the list, and setting that index
                // would silently clear the box, hence the check that follows.
                const int other = d->DBLookupComboBox20->findText(QStringLiteral("李四"));
                QVERIFY(other >= 0);
                d->DBLookupComboBox20->setCurrentIndex(other);
                // Changing the index from code does not emit activated(), which Qt keeps for a
                // user's choice. The test emits it itself so that the dialog reacts as it would to
                // a click.
                emit d->DBLookupComboBox20->activated(other);
                QCOMPARE(d->nameEdit->text(), QStringLiteral("李四"));
                nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, QStringLiteral("(销售)李四;")};
                // Sending leaves the dialog open, and Button1 then saves and closes it. Both
                // presses must end up in one record.
                d->Button3->click();
                QVERIFY(d->isVisible());
                d->Button1->click();
                QVERIFY(!d->isVisible());
            },
            [] { assetPage->Button188Click(); });
        QVERIFY(records::WaitForSendThreads(60000));
        // Exactly one row is expected, so sending and then saving must not insert the asset twice.
        // It belongs to the person picked in the list, not to the user who entered it.
        QCOMPARE(database->rows(QStringLiteral("select no, title, department, name, state, sendto, sendstate from "
                                               "T_asset")),
                 QStringList{QStringLiteral("A-7|投影仪|财务|李四|Normal|127.0.0.12|待发送")});
    }

    void assetQueryAndRegister()
    {
        for (const char *row : {"'A-1', '笔记本', 'Normal'", "'A-2', '笔记本', 'Damaged'", "'B-1', '打印机', 'Normal'",
                                "'B-2', '投影仪', 'Stock'"})
            insert(QStringLiteral("insert into T_asset (no, title, state, department, name) values (%1, '财务', '张三')")
                       .arg(QString::fromUtf8(row)));
        assetPage->Image34Click();
        assetPage->Button189Click();  // nothing given: every asset
        QCOMPARE(assetPage->grid()->model()->rowCount(), 4);
        // Part of a title is enough: both notebooks contain these two characters, while the
        // printer and the projector do not.
        control<QLineEdit>("AssetTitleEdit")->setText(QStringLiteral("笔记"));
        assetPage->Button189Click();
        QCOMPARE(assetPage->grid()->model()->rowCount(), 2);
        // The first figure is the number of rows found, 2. One of them is "Normal" and the other
        // "Damaged", which accounts for the two figures of 1; the asset in "Stock" is outside the
        // query and must not be counted.
        QCOMPARE(printReport(QStringLiteral("Button297"), QStringLiteral("RepAsset")),
                 (QStringList{QStringLiteral("Asset register"), "2", "1", "0", "0", "1"}));
        // The conditions apply together, so the title has to be emptied before searching by
        // number. "B-" alone would match two assets, and the state "Stock" leaves only B-2.
        control<QLineEdit>("AssetTitleEdit")->clear();
        control<QLineEdit>("AssetNoEdit")->setText(QStringLiteral("B-"));
        control<QCheckBox>("CheckBox8")->click();
        control<QComboBox>("AssetStateList")->setCurrentText(QStringLiteral("Stock"));
        assetPage->Button189Click();
        QCOMPARE(assetPage->grid()->model()->rowCount(), 1);
    }

    // Documents.

    void documentTakesItsFileAndHandsItToTheDesktop()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("季度报告.pdf"));
        // The file has to exist on disk before it can be handed to the desktop. The object stays
        // in scope because its permissions are changed further down.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
        f.close();
        QStringList requests;
        // The handler stands in for the desktop: it notes the target, whatever the verb, and
        // answers true as if the request had been carried out.
        shell::setHandler([&requests](shell::Verb, const QString &target, const QString &) {
            requests << target;
            return true;
        });
        docPage->Image47Click();
        openNext<TfrmDoc>(
            [&](TfrmDoc *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Add"));
                QCOMPARE(d->kindBox->currentText(), QStringLiteral("General Document"));
                QCOMPARE(d->statusEdit->text(), QStringLiteral("--"));
                QCOMPARE(d->authorEdit->text(), Me);
                d->OpenClick();  // no file yet: nothing
                ui::setNextFileName(file);
                d->browserButton->click();
                // Choosing a file fills two fields: the title takes the file name with its
                // extension, the path the full name.
                QCOMPARE(d->titleEdit->text(), QStringLiteral("季度报告.pdf"));
                QCOMPARE(d->pathEdit->text(), file);
                d->openButton->click();
                d->folderButton->click();
                d->saveButton->click();
            },
            [] { docPage->Button329Click(); });
        // Two entries in this order: the file from openButton and its directory from folderButton.
        // The press made before a file was chosen would have shown up here as a third.
        QCOMPARE(requests, (QStringList{file, dir.path()}));
        docPage->button(QStringLiteral("Button338"))->click();
        QCOMPARE(requests.size(), 3);

        // A file that could be run is never handed over.
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        // The button, the row and the file are the same as for the third request. Only the owner's
        // execute permission is new, so that alone must stop the request, and the count stays at
        // 3.
        docPage->button(QStringLiteral("Button338"))->click();
        QCOMPARE(requests.size(), 3);

        // The page's request writes "待审批" into the state.
        nextChoice = RecipientChoice{{QStringLiteral("127.0.0.12")}, QStringLiteral("(销售)李四;")};
        docPage->button(QStringLiteral("Button139"))->click();
        QVERIFY(records::WaitForSendThreads(60000));
        // Here status takes the Chinese text as well, unlike the state a trip gets from its
        // dialog, which is "Request approval".
        QCOMPARE(database->rows(QStringLiteral("select title, kind, status, checker, sendstate from T_doc")),
                 QStringList{QStringLiteral("季度报告.pdf|General Document|待审批|(销售)李四|待审批")});
    }

    void documentRules_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("own") << true;
        QTest::newRow("other's") << false;
    }
    void documentRules()
    {
        QFETCH(bool, own);
        // Both data rows use the same status, so any difference between the buttons comes from the
        // department alone.
        insert(QStringLiteral("insert into T_doc (kind, title, department, name, status, MsgID) values "
                              "('Plan', 't', '%1', '张三', 'Request approval', 'd1')")
                   .arg(own ? MyDepartment : QStringLiteral("销售")));
        docPage->Image47Click();
        openNext<TfrmDoc>(
            [&](TfrmDoc *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Document"));
                QCOMPARE(d->signButton->isEnabled(), !own);
                // The list's type is written out because the controls are of different classes; a
                // plain braced list could not settle on one pointer type.
                for (QWidget *w : std::initializer_list<QWidget *>{d->kindBox, d->browserButton, d->requestButton,
                                                                   d->sendButton, d->titleEdit})
                    QCOMPARE(w->isEnabled(), own);
                d->closeButton->click();
            },
            [] { docPage->DBGridEh5DblClick(); });
    }

private:
    // A statement that fails marks the test as failed and prints the database's own error text.
    // The macro returns from this helper only, so the calling test runs on.
    void insert(const QString &sql) { QVERIFY2(database->exec(sql), qPrintable(database->error())); }

    // Runs `open`, which shows a dialog of type D modally, and answers it with `work`.
    template <typename D>
    void openNext(std::function<void(D *)> work, const std::function<void()> &open)
    {
        bool seen = false;
        // Registered before open(), which returns only after `work` has closed the dialog. `seen`
        // may live on the stack because it is set during that call.
        onNextModal<D>(std::move(work), &seen);
        open();
        // Catches the case in which no dialog appeared: `work` and all its checks would then have
        // been skipped unnoticed.
        QVERIFY(seen);
    }

    // The rules of the approval dialogs: which of "Request approval", "Sign" and "Send to" are
    // enabled, by the row's author and state.
    void approvalRules()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<bool>("sendTo");
        // The values follow the order of the columns: own, state, request, sign, sendTo. One's own
        // new record allows all three actions; once requested, it can only be requested again;
        // once signed, it can be requested or sent on.
        QTest::newRow("own, new") << true << QStringLiteral("--") << true << true << true;
        QTest::newRow("own, requested") << true << QStringLiteral("Request approval") << true << false << false;
        QTest::newRow("own, signed") << true << QStringLiteral("Signed") << true << false << true;
        // For another's record, signing is the only action offered, and it ends with the
        // signature: "--" and "Request approval" allow it, "Signed" allows nothing.
        QTest::newRow("other's, new") << false << QStringLiteral("--") << false << true << false;
        QTest::newRow("other's, requested") << false << QStringLiteral("Request approval") << false << true << false;
        QTest::newRow("other's, signed") << false << QStringLiteral("Signed") << false << false << false;
    }

    // Presses a page's "Print Report" and returns the report's title and figures.
    QStringList printReport(const QString &button, const QString &name)
    {
        bool seen = false;
        // Rejecting the preview closes it without printing; the report's figures are read
        // afterwards.
        onNextModal<QPrintPreviewDialog>([](QPrintPreviewDialog *preview) { preview->reject(); }, &seen);
        frame->findChild<QPushButton *>(button)->click();
        // The test macros return without a value, which does not compile in a function that
        // returns a list. A marker text is returned instead and shows up in the caller's failed
        // comparison.
        if (!seen)
            return {QStringLiteral("<no preview>")};
        records_ui::Report *report = records_ui::frmPrints()->findReport(name);
        if (!report)
            return {QStringLiteral("<no report>")};
        // The title comes first, then one figure per summary in the descriptor's order, so a
        // caller's expected list has to follow that order.
        QStringList out{report->title()};
        for (const auto &summary : report->descriptor().summaries)
            out << report->figure(summary.caption);
        return out;
    }
};

int main(int argc, char **argv)
{
    // Widgets need an application object, so it comes first. The pages are built in init(), which
    // runs only inside qExec(), after both of these steps. The exit code is 0 when all tests pass.
    VelboApplication app(argc, argv);
    gui_thread::init();
    OfficeRecordsUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "office_records_ui_test.moc"
