#pragma once
// "附件": the files of a received mail's attachment folder; open one with the desktop's program
// or save a copy (never over an existing file).

#include <QDialog>

class QListWidget;
class QPushButton;

class TattachFrm : public QDialog {
    Q_OBJECT
public:
    explicit TattachFrm(QWidget *parent = nullptr);

    QListWidget *ListBox1 = nullptr;
    QPushButton *Button1 = nullptr;  // "打开"
    QPushButton *Button2 = nullptr;  // "保存"
    QPushButton *Button3 = nullptr;  // "关闭"

    // Lists the files (not sub-folders) of the folder; a missing folder gives an empty list.
    void setFolder(const QString &folder);
    QString folder() const { return folder_; }

    void Button1Click();
    void Button2Click();

private:
    QString selectedFile() const;
    QString folder_;
};
