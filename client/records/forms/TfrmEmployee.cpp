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
#include "platform/ui/FieldBinding.h"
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

namespace {

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *picker = namedControl<QDateEdit>(parent, name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QComboBox *dropDown(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = namedControl<QComboBox>(parent, name);
    box->setEditable(true);
    box->addItems(items);
    return box;
}

// An edit with a picker at its right, or with a unit after it.
QHBoxLayout *besides(QWidget *edit, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(right);
    return row;
}

}  // namespace

QString TfrmEmployee::NewCaption()
{
    return QStringLiteral("Register");
}

TfrmEmployee::TfrmEmployee(db::DataSource &employeeDS, QWidget *parent) : RecordDialog(records::EmployeeType(), employeeDS, parent)
{
    setObjectName(QStringLiteral("frmEmployee"));
    setWindowTitle(QStringLiteral("Staff information"));

    auto edit = [this, &employeeDS](const char *name, const char *field) {
        auto *e = namedControl<QLineEdit>(this, name);
        ui::bindEdit(e, &employeeDS, QString::fromLatin1(field));
        return e;
    };
    indateEdit = fixedEdit("indateEdit");
    ui::bindEdit(indateEdit, &employeeDS, QStringLiteral("indate"));
    dt1 = datePicker(this, "dt1");
    noEdit = edit("noEdit", "NO");
    departmentBox = namedControl<QComboBox>(this, "departmentBox");
    departmentBox->setMinimumContentsLength(10);
    if (DataM)
        ui::bindLookup(departmentBox, &employeeDS, QStringLiteral("department"), &DataM->departmentDS,
                       QStringLiteral("NAME"));
    nameEdit = edit("nameEdit", "name");
    highEdit = edit("highEdit", "high");
    weightEdit = edit("weightEdit", "weight");
    sexBox = dropDown(this, "sexBox", {QStringLiteral("M"), QStringLiteral("F")});
    ui::bindComboBox(sexBox, &employeeDS, QStringLiteral("sex"));
    marryBox = dropDown(this, "marryBox", {QStringLiteral("Yes"), QStringLiteral("No")});
    ui::bindComboBox(marryBox, &employeeDS, QStringLiteral("marry"));
    birthdayEdit = fixedEdit("birthdayEdit");
    ui::bindEdit(birthdayEdit, &employeeDS, QStringLiteral("birthday"));
    dt2 = datePicker(this, "dt2");
    homeplaceEdit = edit("homeplaceEdit", "homeplace");
    telEdit = edit("telEdit", "tel");
    emailEdit = edit("emailEdit", "email");
    cardidEdit = edit("cardidEdit", "cardid");
    addressEdit = edit("addressEdit", "address");
    schoolEdit = edit("schoolEdit", "school");
    outdateEdit = edit("outdateEdit", "outdate");
    dt3 = datePicker(this, "dt3");
    position1Edit = edit("position1Edit", "position1");
    position2Edit = edit("position2Edit", "position2");
    position3Edit = edit("position3Edit", "position3");
    positionEdit = edit("positionEdit", "position");
    fatherEdit = edit("fatherEdit", "father");
    motherEdit = edit("motherEdit", "mother");
    tel2Edit = edit("tel2Edit", "tel2");
    photoEdit = fixedEdit("photoEdit");
    ui::bindEdit(photoEdit, &employeeDS, QStringLiteral("photo"));
    attachEdit = fixedEdit("attachEdit");
    ui::bindEdit(attachEdit, &employeeDS, QStringLiteral("attach"));
    checkedEdit = fixedEdit("checkedEdit");
    ui::bindEdit(checkedEdit, &employeeDS, QStringLiteral("checked"));
    statusBox = dropDown(this, "statusBox",
                         {QStringLiteral("On-the-job"), QStringLiteral("Left"), QStringLiteral("Entry registration"),
                          QStringLiteral("Request approval"), QStringLiteral("Signed")});
    ui::bindComboBox(statusBox, &employeeDS, QStringLiteral("status"));

    Button3 = namedButton(this, "Button3", QStringLiteral("Photo"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Attach"));
    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button1 = namedButton(this, "Button1", QStringLiteral("Request approval"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Sign"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Send to"));
    Button7 = namedButton(this, "Button7", QStringLiteral("Open Annex"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));

    auto unit = [this](const char *text) { return new QLabel(QLatin1String(text), this); };
    auto *top = new QGridLayout;
    top->addWidget(caption("Entry Date", indateEdit), 0, 0);
    top->addLayout(besides(indateEdit, dt1), 0, 1);
    top->addWidget(caption("No. staff", noEdit), 0, 2);
    top->addWidget(noEdit, 0, 3);
    top->addWidget(caption("Department", departmentBox), 0, 4);
    top->addWidget(departmentBox, 0, 5);

    auto *basic = new QGroupBox(QStringLiteral("Basic information"), this);
    auto *b = new QGridLayout(basic);
    b->addWidget(caption("Full name", nameEdit), 0, 0);
    b->addWidget(nameEdit, 0, 1);
    b->addWidget(caption("Height", highEdit), 0, 2);
    b->addLayout(besides(highEdit, unit("cm")), 0, 3);
    b->addWidget(caption("Weight", weightEdit), 0, 4);
    b->addLayout(besides(weightEdit, unit("lbs")), 0, 5);
    b->addWidget(caption("Sex", sexBox), 1, 0);
    b->addWidget(sexBox, 1, 1);
    b->addWidget(caption("Married", marryBox), 1, 2);
    b->addWidget(marryBox, 1, 3);
    b->addWidget(caption("Birthday", birthdayEdit), 1, 4);
    b->addLayout(besides(birthdayEdit, dt2), 1, 5);
    b->addWidget(caption("Native place", homeplaceEdit), 2, 0);
    b->addWidget(homeplaceEdit, 2, 1);
    b->addWidget(caption("Phone", telEdit), 2, 2);
    b->addWidget(telEdit, 2, 3);
    b->addWidget(caption("Email", emailEdit), 2, 4);
    b->addWidget(emailEdit, 2, 5);
    b->addWidget(caption("ID card", cardidEdit), 3, 0);
    b->addWidget(cardidEdit, 3, 1, 1, 2);
    b->addWidget(caption("Address", addressEdit), 3, 3);
    b->addWidget(addressEdit, 3, 4, 1, 2);

    auto *education = new QGroupBox(QStringLiteral("Education"), this);
    auto *e = new QGridLayout(education);
    e->addWidget(caption("School", schoolEdit), 0, 0);
    e->addWidget(schoolEdit, 0, 1);
    e->addWidget(caption("Graduation time", outdateEdit), 1, 0);
    e->addLayout(besides(outdateEdit, dt3), 1, 1);

    auto *promotion = new QGroupBox(QStringLiteral("Promotion process"), this);
    auto *p = new QGridLayout(promotion);
    p->addWidget(caption("Post 1", position1Edit), 0, 0);
    p->addWidget(position1Edit, 0, 1);
    p->addWidget(caption("--->Post 2", position2Edit), 0, 2);
    p->addWidget(position2Edit, 0, 3);
    p->addWidget(caption("--->Post 3", position3Edit), 1, 0);
    p->addWidget(position3Edit, 1, 1);
    p->addWidget(caption("----> Current position", positionEdit), 1, 2);
    p->addWidget(positionEdit, 1, 3);

    auto *family = new QGroupBox(QStringLiteral("Family"), this);
    auto *f = new QGridLayout(family);
    f->addWidget(caption("Father Name", fatherEdit), 0, 0);
    f->addWidget(fatherEdit, 0, 1);
    f->addWidget(caption("Mother Name", motherEdit), 0, 2);
    f->addWidget(motherEdit, 0, 3);
    f->addWidget(caption("Phone", tel2Edit), 1, 0);
    f->addWidget(tel2Edit, 1, 1);

    auto *files = new QGridLayout;
    files->addWidget(caption("Photo", photoEdit), 0, 0);
    files->addLayout(besides(photoEdit, Button3), 0, 1);
    files->addWidget(caption("Attach", attachEdit), 1, 0);
    files->addLayout(besides(attachEdit, Button6), 1, 1);
    files->addWidget(caption("Sign", checkedEdit), 2, 0);
    files->addWidget(checkedEdit, 2, 1);
    files->addWidget(caption("State", statusBox), 3, 0);
    files->addWidget(statusBox, 3, 1);

    auto *previewBox = new QGroupBox(QStringLiteral("Photo Preview"), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    photoPreview = new QLabel(previewBox);
    photoPreview->setObjectName(QStringLiteral("photoPreview"));
    photoPreview->setAccessibleName(QStringLiteral("Photo Preview"));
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
        return;
    }
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("indate"))))
        dt1->setDate(*d);
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("birthday"))))
        dt2->setDate(*d);
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("outdate"))))
        dt3->setDate(*d);
    // A file without a photo (every arrival: the photo travels into `attach`) shows none.
    const QString photo = text(QStringLiteral("photo"));
    if (!photo.isEmpty() && !LoadPhoto(photo))
        ui::message(this, QStringLiteral("Cannot load the picture ") + photo, {}, ui::Icon::Critical);
}

bool TfrmEmployee::LoadPhoto(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        photoPreview->clear();
        return false;
    }
    photoPreview->setPixmap(QPixmap::fromImage(image));
    return true;
}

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
    if (path.isEmpty())
        return;
    set(QStringLiteral("photo"), path);
    if (!LoadPhoto(path))
        ui::message(this, QStringLiteral("Cannot load the picture ") + path, {}, ui::Icon::Critical);
}

void TfrmEmployee::Button6Click()
{
    chooseFile(QStringLiteral("attach"), QStringLiteral("Attach"));
}

void TfrmEmployee::Button7Click()
{
    openFile(QStringLiteral("attach"));
}

void TfrmEmployee::Button9Click()
{
    postOrCancel();
    accept();
}

void TfrmEmployee::Button2Click()
{
    query().Cancel();
    reject();
}

void TfrmEmployee::Button1Click()
{
    requestApproval();
}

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
