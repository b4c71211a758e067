#include "client/core/forms/SettingsPage.h"

#include "client/core/Config.h"
#include "client/core/DataBackup.h"
#include "client/core/Globals.h"
#include "client/core/ReceiveFolder.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/ansi/Ansi.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace {

PersonalSettings *settingsSection = nullptr;
// The frame whose configuration page holds the section, made at the page's first showing.
QPointer<TmainFrm> settingsFrame;
int shownSkin = -1;

const QString Section = QStringLiteral("velbo");

}  // namespace

PersonalSettings::PersonalSettings(QWidget *parent) : QGroupBox(QStringLiteral("Personal settings"), parent)
{
    setObjectName(QStringLiteral("GroupBoxPersonal"));
    auto *form = new QFormLayout(this);
    etUserName = namedControl<QLineEdit>(this, "etUserName");
    etPassword = namedControl<QLineEdit>(this, "etPassword");
    etPassword->setEchoMode(QLineEdit::Password);
    Edit9 = namedControl<QLineEdit>(this, "Edit9");
    DBLookupComboBox3 = namedControl<QComboBox>(this, "DBLookupComboBox3");
    listStyle = namedControl<QListWidget>(this, "listStyle");
    listStyle->addItem(QStringLiteral("Default Style"));
    for (int n = 1; n <= 14; ++n)
        listStyle->addItem(QStringLiteral("Style %1").arg(n));
    listStyle->setMaximumHeight(110);
    etHome = namedControl<QLineEdit>(this, "etHome");
    etSavePath = namedControl<QLineEdit>(this, "etSavePath");
    Button164 = namedButton(this, "Button164", QStringLiteral("..."));
    ad = new QCheckBox(QStringLiteral("Intercept Web browser ads"), this);
    ad->setObjectName(QStringLiteral("ad"));
    Button117 = namedButton(this, "Button117", QStringLiteral("Save"));
    Button118 = namedButton(this, "Button118", QStringLiteral("Cancel"));

    auto *department = new QHBoxLayout;
    department->addWidget(Edit9, 1);
    department->addWidget(DBLookupComboBox3, 1);
    auto *savePath = new QHBoxLayout;
    savePath->addWidget(etSavePath, 1);
    savePath->addWidget(Button164);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button117);
    buttons->addWidget(Button118);
    form->addRow(QStringLiteral("User name"), etUserName);
    form->addRow(QStringLiteral("Password"), etPassword);
    form->addRow(QStringLiteral("Department"), department);
    form->addRow(QStringLiteral("Style interface settings"), listStyle);
    form->addRow(QStringLiteral("Home Page"), etHome);
    form->addRow(QStringLiteral("Download file path"), savePath);
    form->addRow(QString(), ad);
    form->addRow(buttons);

    connect(Button117, &QPushButton::clicked, this, &PersonalSettings::Button117Click);
    connect(Button118, &QPushButton::clicked, this, &PersonalSettings::Button118Click);
    connect(Button164, &QPushButton::clicked, this, &PersonalSettings::Button164Click);
    connect(DBLookupComboBox3, &QComboBox::activated, this, &PersonalSettings::DBLookupComboBox3CloseUp);
    // The skin shown is the list's current row, however it became current (a click, the arrow
    // keys, Home, End, Page Up and Down), so that "Save" stores the skin on the screen. A click on
    // the row already current applies it again (after the skin menu showed another one).
    connect(listStyle, &QListWidget::currentRowChanged, this, &PersonalSettings::listStyleClick);
    connect(listStyle, &QListWidget::itemClicked, this, &PersonalSettings::listStyleClick);
}

void PersonalSettings::FillFromGlobals()
{
    Button118Click();
    Edit9->setText(CurrentDepartment);
    // Ticked by default; only a stored 0 unticks it.
    ad->setChecked(ConfigCloseAD != 0);
}

void PersonalSettings::FillDepartments()
{
    DBLookupComboBox3->clear();
    db::Query &departments = DataM->departmentT;
    if (!departments.Active())
        departments.Open();
    for (int row = 0; row < departments.RecordCount(); ++row)
        DBLookupComboBox3->addItem(departments.valueAt(row, departments.fieldIndex(QStringLiteral("NAME"))).toString());
    DBLookupComboBox3->setCurrentIndex(-1);
}

void PersonalSettings::Button117Click()
{
    CurrentUserName = etUserName->text();
    CurrentPassword = etPassword->text();
    ConfigStyle = listStyle->currentRow();
    ConfigHomePage = etHome->text();
    ConfigSavePath = etSavePath->text();
    CurrentDepartment = Edit9->text();
    ConfigCloseAD = ad->isChecked() ? 1 : 0;
    // The saved name signs from now on: the approvals signed, the sender field of every record
    // command and the sender check take the new identity. Connections being served go on with
    // the identity they took; the next ones take this one.
    SignerIdentity = SignerIdentityOf(CurrentDepartment, CurrentUserName);
    PublishIdentity();
    if (!ConfigSavePath.isEmpty())
        ReceiveFolder(ConfigSavePath);

    // The seven values go to the file in one write: the success message comes only when the
    // file holds all of them, and a failed write leaves the earlier file as it was.
    const bool written = WriteConfigValues(Section,
                                           {
                                               {QStringLiteral("UserName"), ansi::encode(CurrentUserName)},
                                               {QStringLiteral("Department"), ansi::encode(CurrentDepartment)},
                                               {QStringLiteral("Password"), StoredPasswordValue(CurrentPassword)},
                                               {QStringLiteral("Style"), QByteArray::number(ConfigStyle)},
                                               {QStringLiteral("HomePage"), ansi::encode(ConfigHomePage)},
                                               {QStringLiteral("SavePath"), ansi::encode(ConfigSavePath)},
                                               {QStringLiteral("CloseAD"), QByteArray::number(ConfigCloseAD)},
                                           });
    if (written)
        ui::inform(this, QStringLiteral("Configuration information saved!"));
    else
        ui::message(this, QStringLiteral("Written profile error, your data files destroyed"), {}, ui::Icon::Warning);
}

void PersonalSettings::Button118Click()
{
    etUserName->setText(CurrentUserName);
    etPassword->setText(CurrentPassword);
    {
        // Putting the stored selection back does not change the skin shown.
        const QSignalBlocker quiet(listStyle);
        listStyle->setCurrentRow(ConfigStyle >= 0 && ConfigStyle < listStyle->count() ? ConfigStyle : -1);
        if (ConfigStyle < 0 || ConfigStyle >= listStyle->count())
            listStyle->clearSelection();
    }
    etHome->setText(ConfigHomePage);
    etSavePath->setText(ConfigSavePath);
}

void PersonalSettings::Button164Click()
{
    const QString folder = ui::getExistingDirectory(this, QStringLiteral("Select"));
    if (!folder.isEmpty())
        etSavePath->setText(folder);
}

void PersonalSettings::DBLookupComboBox3CloseUp()
{
    if (DBLookupComboBox3->currentIndex() >= 0)
        Edit9->setText(DBLookupComboBox3->currentText());
}

void PersonalSettings::listStyleClick()
{
    if (listStyle->currentRow() >= 0)
        ApplySkin(listStyle->currentRow());
}

QString SkinFilePath(int number)
{
    return AppDir + QStringLiteral("skins/") + QString::number(number) + QStringLiteral(".skn");
}

bool ApplySkin(int number)
{
    QFile file(SkinFilePath(number));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray sheet = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // The sheet already shown is not set again: setting it restyles every widget there is.
    const QString text = QString::fromUtf8(sheet);
    if (qApp->styleSheet() != text)
        qApp->setStyleSheet(text);
    shownSkin = number;
    return true;
}

int CurrentSkin()
{
    return shownSkin;
}

void N11Click()
{
    ApplySkin(ConfigStyle);
}

void StyleMenuClick(int number)
{
    ApplySkin(number);
}

void Image19Click(QWidget *parent)
{
    const QString target = ui::getSaveFileName(parent, {}, AppDir);
    if (target.isEmpty())
        return;
    QString error;
    if (backup::BackupDatabase(DataM->ADOConnection1.path(), target, &error))
        ui::inform(parent, QStringLiteral("The completion of data backup!"));
    else
        ui::message(parent, QStringLiteral("Data backup failed: %1").arg(error), {}, ui::Icon::Warning);
}

void Image20Click(QWidget *parent)
{
    const QString candidate = ui::getOpenFileName(parent, {}, AppDir);
    if (candidate.isEmpty())
        return;
    QString error;
    if (backup::RecoverDatabase(*DataM, candidate, &error))
        ui::inform(parent, QStringLiteral("Successful data recovery!"));
    else
        ui::message(parent, QStringLiteral("Data recovery failed, the database is unchanged: %1").arg(error), {},
                    ui::Icon::Warning);
}

void Image22Click(TmainFrm &frame)
{
    frame.ShowPage(frame.page(QStringLiteral("Panel14")));
    if (settingsSection) {
        settingsSection->etUserName->setText(CurrentUserName);
        settingsSection->Edit9->setText(CurrentDepartment);
        settingsSection->FillDepartments();
    }
}

PersonalSettings *personalSettings()
{
    if (!settingsSection && settingsFrame)
        settingsFrame->makePage(QStringLiteral("Panel14"));
    return settingsSection;
}

void InstallSettings(TmainFrm &frame)
{
    // The section is made at the page's first showing. It is filled from the globals when the
    // main window is made, or, made later than that, when it is made.
    struct Section {
        QPointer<PersonalSettings> made;
        bool filled = false;
    };
    auto section = std::make_shared<Section>();
    settingsFrame = &frame;
    frame.addPageMaker(QStringLiteral("Panel14"), [&frame, section] {
        QWidget *page = frame.page(QStringLiteral("Panel14"));
        QLayout *layout = page->layout();
        if (!layout)
            layout = new QVBoxLayout(page);
        auto *made = new PersonalSettings(page);
        if (auto *box = qobject_cast<QBoxLayout *>(layout))
            box->insertWidget(0, made);
        else
            layout->addWidget(made);
        section->made = made;
        settingsSection = made;
        QObject::connect(made, &QObject::destroyed, [made] {
            if (settingsSection == made)
                settingsSection = nullptr;
        });
        if (section->filled)
            made->FillFromGlobals();
    });
    frame.addCreateStep(TmainFrm::CreateStep::FillConfigurationPage, [section] {
        section->filled = true;
        if (section->made)
            section->made->FillFromGlobals();
    });
    frame.addCreateStep(TmainFrm::CreateStep::ApplySkin, [] { ApplySkin(ConfigStyle); });
    frame.setPageOpener(QStringLiteral("Panel14"), [&frame] { Image22Click(frame); });
}
