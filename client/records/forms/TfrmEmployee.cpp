/*
 * Shows one employee row as a form and carries the user's choices back into it. The constructor
 * turns tables of field descriptions into controls through RecordDialog, fetches them by name and
 * connects the signals. FormActivate then either fills a new row with defaults or sets the pickers
 * and the photo from an existing one. The date pickers are tied to no field themselves; their
 * change slots write the date as text into the row. The bottom buttons finish by storing,
 * cancelling, signing or sending that same row.
 */
#include "client/records/forms/TfrmEmployee.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Employee.h"
#include "client/records/RecordEngine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// FormActivate compares the window title with this text to recognise a new file, so the code that
// opens the dialog for a new row must set exactly this caption before FormActivate runs.
QString TfrmEmployee::NewCaption()
{
    return QStringLiteral("Register");
}

TfrmEmployee::TfrmEmployee(db::DataSource &employeeDS, QWidget *parent)
    : RecordDialog(records::EmployeeType(), employeeDS, parent)
{
    setObjectName(QStringLiteral("frmEmployee"));
    // This title differs from NewCaption, so a dialog whose title is left alone treats its row as
    // an existing one.
    setWindowTitle(QStringLiteral("Staff information"));

    using Kind = records_ui::DialogField::Kind;
    // Not static like the tables below: the department entry takes its source from DataM, and a
    // static table would keep whatever the first dialog found there. Without DataM the lookup gets
    // a null source.
    const records_ui::DialogField topFields[] = {
        {"indateEdit", "indate", Kind::Fixed, "Entry Date", 0, 0},
        {"dt1", nullptr, Kind::DatePicker},
        {"noEdit", "NO", Kind::Edit, "No. staff", 0, 2},
        {"departmentBox", "department", Kind::Lookup, "Department", 0, 4, 1, nullptr,
         DataM ? &DataM->departmentDS : nullptr},
    };
    // The entries without a control name carry only a unit text and are not fetched below. The
    // picker dt2 names no field, so its date reaches the row through dt2Change, which writes
    // birthday.
    static const records_ui::DialogField BasicFields[] = {
        {"nameEdit", "name", Kind::Edit, "Full name", 0, 0},
        {"highEdit", "high", Kind::Edit, "Height", 0, 2},
        {nullptr, nullptr, Kind::Unit, "cm"},
        {"weightEdit", "weight", Kind::Edit, "Weight", 0, 4},
        {nullptr, nullptr, Kind::Unit, "lbs"},
        {"sexBox", "sex", Kind::FirstChoice, "Sex", 1, 0, 1, "M|F"},
        {"marryBox", "marry", Kind::FirstChoice, "Married", 1, 2, 1, "Yes|No"},
        {"birthdayEdit", "birthday", Kind::Fixed, "Birthday", 1, 4},
        {"dt2", nullptr, Kind::DatePicker},
        {"homeplaceEdit", "homeplace", Kind::Edit, "Native place", 2, 0},
        {"telEdit", "tel", Kind::Edit, "Phone", 2, 2},
        {"emailEdit", "email", Kind::Edit, "Email", 2, 4},
        {"cardidEdit", "cardid", Kind::Edit, "ID card", 3, 0, 2},
        {"addressEdit", "address", Kind::Edit, "Address", 3, 3, 2},
    };
    static const records_ui::DialogField EducationFields[] = {
        {"schoolEdit", "school", Kind::Edit, "School", 0, 0},
        {"outdateEdit", "outdate", Kind::Edit, "Graduation time", 1, 0},
        {"dt3", nullptr, Kind::DatePicker},
    };
    static const records_ui::DialogField PromotionFields[] = {
        {"position1Edit", "position1", Kind::Edit, "Post 1", 0, 0},
        {"position2Edit", "position2", Kind::Edit, "--->Post 2", 0, 2},
        {"position3Edit", "position3", Kind::Edit, "--->Post 3", 1, 0},
        {"positionEdit", "position", Kind::Edit, "----> Current position", 1, 2},
    };
    static const records_ui::DialogField FamilyFields[] = {
        {"fatherEdit", "father", Kind::Edit, "Father Name", 0, 0},
        {"motherEdit", "mother", Kind::Edit, "Mother Name", 0, 2},
        {"tel2Edit", "tel2", Kind::Edit, "Phone", 1, 0},
    };
    // The bar separates the choices of the state box. FormActivate writes "Entry registration"
    // into new files, so a change of that wording has to be made in both places.
    static const records_ui::DialogField FileFields[] = {
        {"photoEdit", "photo", Kind::Fixed, "Photo", 0, 0},
        {"attachEdit", "attach", Kind::Fixed, "Attach", 1, 0},
        {"checkedEdit", "checked", Kind::Fixed, "Sign", 2, 0},
        {"statusBox", "status", Kind::FirstChoice, "State", 3, 0, 1,
         "On-the-job|Left|Entry registration|Request approval|Signed"},
    };
    auto *top = new QGridLayout;
    addFields(top, topFields);
    auto *basic = new QGroupBox(QStringLiteral("Basic information"), this);
    addFields(new QGridLayout(basic), BasicFields);
    auto *education = new QGroupBox(QStringLiteral("Education"), this);
    addFields(new QGridLayout(education), EducationFields);
    auto *promotion = new QGroupBox(QStringLiteral("Promotion process"), this);
    addFields(new QGridLayout(promotion), PromotionFields);
    auto *family = new QGroupBox(QStringLiteral("Family"), this);
    addFields(new QGridLayout(family), FamilyFields);
    auto *files = new QGridLayout;
    addFields(files, FileFields);

    // Each control is found by the name it has in the tables above, so renaming one there means
    // renaming it here as well.
    indateEdit = control<QLineEdit>("indateEdit");
    dt1 = control<QDateEdit>("dt1");
    noEdit = control<QLineEdit>("noEdit");
    departmentBox = control<QComboBox>("departmentBox");
    departmentBox->setMinimumContentsLength(10);
    nameEdit = control<QLineEdit>("nameEdit");
    highEdit = control<QLineEdit>("highEdit");
    weightEdit = control<QLineEdit>("weightEdit");
    sexBox = control<QComboBox>("sexBox");
    marryBox = control<QComboBox>("marryBox");
    birthdayEdit = control<QLineEdit>("birthdayEdit");
    dt2 = control<QDateEdit>("dt2");
    homeplaceEdit = control<QLineEdit>("homeplaceEdit");
    telEdit = control<QLineEdit>("telEdit");
    emailEdit = control<QLineEdit>("emailEdit");
    cardidEdit = control<QLineEdit>("cardidEdit");
    addressEdit = control<QLineEdit>("addressEdit");
    schoolEdit = control<QLineEdit>("schoolEdit");
    outdateEdit = control<QLineEdit>("outdateEdit");
    dt3 = control<QDateEdit>("dt3");
    position1Edit = control<QLineEdit>("position1Edit");
    position2Edit = control<QLineEdit>("position2Edit");
    position3Edit = control<QLineEdit>("position3Edit");
    positionEdit = control<QLineEdit>("positionEdit");
    fatherEdit = control<QLineEdit>("fatherEdit");
    motherEdit = control<QLineEdit>("motherEdit");
    tel2Edit = control<QLineEdit>("tel2Edit");
    photoEdit = control<QLineEdit>("photoEdit");
    attachEdit = control<QLineEdit>("attachEdit");
    checkedEdit = control<QLineEdit>("checkedEdit");
    statusBox = control<QComboBox>("statusBox");

    Button3 = namedButton(this, "Button3", QStringLiteral("Photo"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Attach"));
    // The numbers in the button names say nothing about their roles: Button9 saves, Button1
    // requests approval, Button4 signs, Button5 sends and Button2 closes. The returned struct
    // names them by role, which keeps the assignments below readable.
    const records_ui::ApprovalButtons buttons = approvalButtons("Button9", "Button1", "Button4", "Button5", "Button2");
    Button9 = buttons.save;
    Button1 = buttons.request;
    Button4 = buttons.sign;
    Button5 = buttons.send;
    Button2 = buttons.close;
    Button7 = namedButton(this, "Button7", QStringLiteral("Open Annex"));
    // "Open Annex" comes before "Close" in the row and in the tab order.
    setTabOrder(Button7, Button2);
    // The file buttons come after all fields in the tab order, beside the fields they fill.
    besideField(files, photoEdit)->addWidget(Button3);
    besideField(files, attachEdit)->addWidget(Button6);

    auto *previewBox = new QGroupBox(QStringLiteral("Photo Preview"), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    photoPreview = new QLabel(previewBox);
    photoPreview->setObjectName(QStringLiteral("photoPreview"));
    photoPreview->setAccessibleName(QStringLiteral("Photo Preview"));
    // The size is fixed, so a picture of any shape fills the same panel: one of 600 by 300 pixels
    // is shrunk to a fifth of its width but half of its height and looks narrower than it is.
    photoPreview->setFixedSize(120, 150);
    photoPreview->setScaledContents(true);  // stretched to fit
    previewLayout->addWidget(photoPreview);

    auto *left = new QVBoxLayout;
    left->addWidget(education);
    left->addWidget(family);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(promotion, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(files, 1);
    bottom->addWidget(previewBox);

    auto *grid = new QGridLayout;
    grid->addLayout(top, 0, 0);
    grid->addWidget(basic, 1, 0);
    grid->addLayout(middle, 2, 0);
    grid->addLayout(bottom, 3, 0);
    layOut(grid, {Button9, Button1, Button4, Button5, Button7, Button2});

    // dateChanged also fires when code sets a different date, which is why FormActivate blocks the
    // pickers while it fills them.
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmEmployee::dt1Change);
    connect(dt2, &QDateEdit::dateChanged, this, &TfrmEmployee::dt2Change);
    connect(dt3, &QDateEdit::dateChanged, this, &TfrmEmployee::dt3Change);
    connect(Button3, &QPushButton::clicked, this, &TfrmEmployee::Button3Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmEmployee::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmEmployee::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TfrmEmployee::Button9Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmEmployee::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmEmployee::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmEmployee::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmEmployee::Button5Click);
}

// Prepares the dialog for its row. A new file gets today as entry date and birthday, a first state
// and its own MsgID, while the graduation time is left alone. For an existing file the row is only
// read, so opening it changes none of its fields.
void TfrmEmployee::FormActivate()
{
    // Setting the pickers from the row is not a change by the user.
    const QSignalBlocker block1(dt1);
    const QSignalBlocker block2(dt2);
    const QSignalBlocker block3(dt3);
    if (windowTitle() == NewCaption()) {
        const QDate today = QDate::currentDate();
        dt1->setDate(today);
        dt2->setDate(today);
        set(QStringLiteral("indate"), locale_fmt::DateToStr(today));
        set(QStringLiteral("birthday"), locale_fmt::DateToStr(today));
        set(QStringLiteral("status"), QStringLiteral("Entry registration"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        // The new row has no stored dates or photo to show, so the loading below is skipped.
        return;
    }
    // A text that gives no date leaves the picker where it was and the field untouched; the same
    // holds for the two dates below.
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("indate"))))
        dt1->setDate(*d);
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("birthday"))))
        dt2->setDate(*d);
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("outdate"))))
        dt3->setDate(*d);
    // A file without a photo (every arrival: the photo travels into `attach`) shows none.
    const QString photo = text(QStringLiteral("photo"));
    // An empty path is ruled out first, so a file without a photo brings no error message, while a
    // path that cannot be read does.
    if (!photo.isEmpty() && !LoadPhoto(photo))
        ui::message(this, QStringLiteral("Cannot load the picture ") + photo, {}, ui::Icon::Critical);
}

bool TfrmEmployee::LoadPhoto(const QString &path)
{
    QImageReader reader(path);
    // A missing file and a file that is no picture both give a null image, so the caller gets the
    // same false for either.
    const QImage image = reader.read();
    if (image.isNull()) {
        // Otherwise the picture loaded before would stay on show beside the path of another file.
        photoPreview->clear();
        return false;
    }
    photoPreview->setPixmap(QPixmap::fromImage(image));
    return true;
}

// The row holds the date as text, in the form that StrToDate reads back in FormActivate. The slots
// of the other two pickers work the same way for birthday and outdate.
void TfrmEmployee::dt1Change()
{
    set(QStringLiteral("indate"), locale_fmt::DateToStr(dt1->date()));
}

void TfrmEmployee::dt2Change()
{
    set(QStringLiteral("birthday"), locale_fmt::DateToStr(dt2->date()));
}

void TfrmEmployee::dt3Change()
{
    set(QStringLiteral("outdate"), locale_fmt::DateToStr(dt3->date()));
}

void TfrmEmployee::Button3Click()
{
    const QString path = ui::getOpenFileName(this, QStringLiteral("Photo"), {}, QStringLiteral("All files (*)"));
    // With no file chosen, the row and the preview both stay as they were.
    if (path.isEmpty())
        return;
    set(QStringLiteral("photo"), path);
    // The path is already in the row at this point, so a failed load affects only the preview and
    // the message.
    if (!LoadPhoto(path))
        ui::message(this, QStringLiteral("Cannot load the picture ") + path, {}, ui::Icon::Critical);
}

// Fills the same attach field that Button7Click opens, so the two must go on naming one field.
void TfrmEmployee::Button6Click()
{
    chooseFile(QStringLiteral("attach"), QStringLiteral("Attach"));
}

void TfrmEmployee::Button7Click()
{
    openFile(QStringLiteral("attach"));
}

// The row is dealt with before the dialog is accepted, so whoever ran the dialog goes on only
// after postOrCancel has returned.
void TfrmEmployee::Button9Click()
{
    postOrCancel();
    accept();
}

// Cancelling the query drops what was entered since the page opened the row for editing, for a new
// file also the defaults and the MsgID set by FormActivate.
void TfrmEmployee::Button2Click()
{
    query().Cancel();
    reject();
}

// requestApproval and submit are inherited from RecordDialog and shared with the business travel
// dialog. Nothing follows them in these slots, so any closing of the dialog is left to them.
void TfrmEmployee::Button1Click()
{
    requestApproval();
}

// The order matters: SignRow changes the row while it is still open for editing, postOrCancel
// follows to store the change, and the send thread starts only after that, so that the signature
// is in place before sending begins.
void TfrmEmployee::Button4Click()
{
    records::SignRow(records::EmployeeType(), query(), SignerIdentity);
    postOrCancel();
    StartSendTEmployeeThread();
    accept();
}

void TfrmEmployee::Button5Click()
{
    submit();
}
