/*
 * Edits the start time, end time and attendance server held in the ConfigDuty globals and writes
 * them to the Duty section of the configuration. The constructor builds the controls with default
 * times and then loads the globals over them; saving copies the controls back into the globals and
 * then writes those. EnsureDutyServer is the entry for code that needs a server address, and it
 * judges by the global, not by how the dialog was closed.
 */
#include "client/records/forms/TfrmDutySet.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/locale/Locale.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

TfrmDutySet::TfrmDutySet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDutySet"));
    setWindowTitle(QStringLiteral("Attendance set"));
    DateTimePicker1 = namedControl<QTimeEdit>(this, "DateTimePicker1");
    DateTimePicker2 = namedControl<QTimeEdit>(this, "DateTimePicker2");
    for (QTimeEdit *picker : {DateTimePicker1, DateTimePicker2})
        picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // A picker keeps its default, 09:00 or 17:30, unless FormCreate gets as far as setting it from
    // a stored time.
    DateTimePicker1->setTime(QTime(9, 0));
    DateTimePicker2->setTime(QTime(17, 30));
    Edit1 = namedControl<QLineEdit>(this, "Edit1");
    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Cancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Start Time"), DateTimePicker1);
    form->addRow(QStringLiteral("End Time"), DateTimePicker2);
    form->addRow(QStringLiteral("Attendance Server IP"), Edit1);
    Edit1->setMinimumWidth(160);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TfrmDutySet::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmDutySet::Button2Click);
    // Has to come last, because it writes into the controls made above.
    FormCreate();
}

void TfrmDutySet::FormCreate()
{
    // In order; the first value that does not parse stops the loading.
    const auto in = locale_fmt::StrToTime(ConfigDutyInTime);
    if (!in)
        return;
    DateTimePicker1->setTime(*in);
    const auto out = locale_fmt::StrToTime(ConfigDutyOutTime);
    if (!out)
        return;
    DateTimePicker2->setTime(*out);
    Edit1->setText(ConfigDutyServer);
}

void TfrmDutySet::Button1Click()
{
    // TimeToStr writes the text that FormCreate reads back with StrToTime, so the two must keep to
    // the same format.
    ConfigDutyInTime = locale_fmt::TimeToStr(DateTimePicker1->time());
    ConfigDutyOutTime = locale_fmt::TimeToStr(DateTimePicker2->time());
    ConfigDutyServer = Edit1->text().trimmed();
    const QString section = QStringLiteral("Duty");
    // The chain stops at the first write that fails, and the dialog then stays open; it is
    // accepted only after all three succeed.
    if (WriteConfigValue(QStringLiteral("InTime"), ConfigDutyInTime, section)
        && WriteConfigValue(QStringLiteral("OutTime"), ConfigDutyOutTime, section)
        && WriteConfigValue(QStringLiteral("Server"), ConfigDutyServer, section))
        accept();
}

void TfrmDutySet::Button2Click()
{
    reject();
}

bool EnsureDutyServer()
{
    if (!ConfigDutyServer.isEmpty())
        return true;
    {
        // exec returns only once the dialog is closed, so the global can be tested straight after
        // it.
        const std::unique_ptr<TfrmDutySet> dialog(new TfrmDutySet(mainFrm));
        dialog->exec();
    }
    // Saving an address of blanks still gives false, because Button1Click stores the trimmed text.
    return !ConfigDutyServer.isEmpty();
}
