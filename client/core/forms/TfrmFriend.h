#pragma once
// The recipient chooser "velbo address book": the user ticks colleagues of the staff directory;
// "OK" hands back where a record goes (their IP addresses) and who must sign it (CheckerText).
//
// How callers use it, on the GUI thread:
//
//     TfrmFriend chooser(this);
//     if (chooser.exec() == QDialog::Accepted) {
//         for (int i = 0; i < chooser.SelectedCount; ++i)
//             use(Recipients[i].Name, Recipients[i].IP, Recipients[i].Department);
//         const QString checker = chooser.CheckerText.chopped(1);  // the approvers, ";"-joined
//     }
//
// Recipients (client/core/StaffDirectory.h) is process-wide; only its first SelectedCount entries
// belong to this "OK". Each list entry carries its own name, department and IP address from the
// directory row that made it, so an entry always hands back its own colleague's address.

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

class TfrmFriend : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFriend(QWidget *parent = nullptr);

    // The result of the last "OK": how many colleagues went into Recipients, and for each, in
    // list order, "(" department ")" name ";" with the whole name.
    int SelectedCount = 0;
    QString CheckerText;

    QListWidget *ListCheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;  // "OK"
    QPushButton *Button2 = nullptr;  // "Cancel"
    QPushButton *Button7 = nullptr;  // "Select All"
    QPushButton *Button8 = nullptr;  // "Deselect"

    // Item data of every list entry besides its text, the colleague's name.
    static constexpr int DepartmentRole = Qt::UserRole;
    static constexpr int IPRole = Qt::UserRole + 1;

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button7Click();
    void Button8Click();
    void ListCheckBox1DblClick();
};
