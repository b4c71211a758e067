#pragma once
// "通讯录": the contacts of the personal address book that have an e-mail address, as a check
// list; OK gives the checked ones joined by ",". Filled once, when the window is made.

#include <QDialog>

class QListWidget;
class QPushButton;

class TemailFrm : public QDialog {
    Q_OBJECT
public:
    explicit TemailFrm(QWidget *parent = nullptr);

    QListWidget *CheckListBox1 = nullptr;
    QPushButton *Button1 = nullptr;  // "确定"
    QPushButton *Button2 = nullptr;  // "取消"
    QPushButton *Button3 = nullptr;  // "全部选择"
    QPushButton *Button4 = nullptr;  // "取消全部"

    // The checked entries joined by ",", and how many there were (after OK).
    QString result;
    int count = 0;

    void Button1Click();
    void Button3Click();
    void Button4Click();
    void CheckListBox1DblClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// One contact as a recipient: name<address>; a name holding a character that means something in
// an address list is quoted, so that the list reads back as the same contacts.
QString ContactRecipient(const QString &name, const QString &address);
