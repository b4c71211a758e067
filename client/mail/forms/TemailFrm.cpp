/*
 * Offers the contacts as a check list and turns the checked ones into one recipient string. The
 * constructor reads the contacts from the database and stores each as a finished recipient text,
 * so the later steps only collect item texts. Each showing starts with an empty result and no
 * checks, and only the OK button fills result and count before accepting. The caller therefore
 * reads them after exec has returned Accepted.
 */
#include "client/mail/forms/TemailFrm.h"

#include "client/core/forms/Controls.h"
#include "client/core/TDataM.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QString ContactRecipient(const QString &name, const QString &address)
{
    static const QString specials = QStringLiteral(",;<>\"()[]:@\\");
    QString shown;
    // Control characters, line breaks among them, are dropped so that a name cannot break the line
    // it is later written into.
    for (const QChar c : name) {
        if (c.unicode() >= 0x20)
            shown += c;
    }
    bool quote = false;
    for (const QChar c : shown)
        quote = quote || specials.contains(c);
    if (quote) {
        // Backslashes are doubled before the quotes are escaped; in the other order the
        // backslashes added for the quotes would be doubled too. The name Li, "Bo" becomes "Li,
        // \"Bo\"", while a plain Li Bo stays unquoted.
        shown.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        shown = QLatin1Char('"') + shown + QLatin1Char('"');
    }
    QString cleanAddress = address.trimmed();
    // A bracket or comma inside the address would end it early or split the joined list, so these
    // are removed, not escaped.
    cleanAddress.remove(QLatin1Char('<')).remove(QLatin1Char('>')).remove(QLatin1Char(','));
    return shown + QLatin1Char('<') + cleanAddress + QLatin1Char('>');
}

TemailFrm::TemailFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("emailFrm"));
    setWindowTitle(QStringLiteral("通讯录"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("联系人列表:"), this));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setAccessibleName(QStringLiteral("CheckListBox1"));
    layout->addWidget(CheckListBox1);
    auto *buttons = new QHBoxLayout;
    Button1 = namedButton(this, "Button1", QStringLiteral("确定"));
    Button2 = namedButton(this, "Button2", QStringLiteral("取消"));
    Button3 = namedButton(this, "Button3", QStringLiteral("全部选择"));
    Button4 = namedButton(this, "Button4", QStringLiteral("取消全部"));
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TemailFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TemailFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TemailFrm::Button4Click);
    connect(CheckListBox1, &QListWidget::itemDoubleClicked, this, &TemailFrm::CheckListBox1DblClick);

    // Without a data module, or when the query fails to open, the list just stays empty.
    if (DataM) {
        db::Query contacts(DataM->ADOConnection1,
                           QStringLiteral(
                               "select NAME, EMAIL from linkman where EMAIL is not null and EMAIL <> '' order by rowid"));
        if (contacts.Open()) {
            for (contacts.First(); !contacts.Eof(); contacts.Next()) {
                auto *item = new QListWidgetItem(ContactRecipient(contacts.asText(QStringLiteral("NAME")),
                                                                  contacts.asText(QStringLiteral("EMAIL"))),
                                                 CheckListBox1);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        }
    }
    if (CheckListBox1->count() > 0)
        CheckListBox1->setCurrentRow(0);
    resize(320, 360);
}

void TemailFrm::showEvent(QShowEvent *event)
{
    // The window can be shown again after an earlier choice, so the old result and checks are
    // cleared here.
    result.clear();
    count = 0;
    Button4Click();
    QDialog::showEvent(event);
}

void TemailFrm::Button1Click()
{
    QStringList checked;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            checked << CheckListBox1->item(i)->text();
    }
    // OK with nothing checked still accepts, with an empty result and a count of 0. A comma inside
    // a quoted name is not a separator.
    result = checked.join(QLatin1Char(','));
    count = int(checked.size());
    accept();
}

void TemailFrm::Button3Click()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

void TemailFrm::Button4Click()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

void TemailFrm::CheckListBox1DblClick()
{
    // A double-click sets the check and never clears it.
    if (QListWidgetItem *item = CheckListBox1->currentItem())
        item->setCheckState(Qt::Checked);
}
