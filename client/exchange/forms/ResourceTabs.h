#pragma once
// The second and third tabs of the library page: "Network Resources" (the shared-resource
// search over `netdoc`) and "Download Task" (the download tasks over `download`). The library
// page (Panel12) takes them into its PageControl2.

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class ResourceDownloads;
class ResourceSearch;

class DownloadTaskTab : public QWidget {
    Q_OBJECT
public:
    DownloadTaskTab(ResourceDownloads &downloads, QWidget *parent = nullptr);

    QTableView *DBGrid15 = nullptr;
    QMenu *PopDownload = nullptr;
    QAction *N4 = nullptr;    // "To start the download"
    QAction *N6 = nullptr;    // "Download suspended"
    QAction *N5 = nullptr;    // "All start"
    QAction *N7 = nullptr;    // "All suspended"
    QAction *N145 = nullptr;  // "To delete the task"
    QAction *N152 = nullptr;  // "To delete the task and files"
    QAction *N153 = nullptr;  // "Open the download folder"
    QAction *N154 = nullptr;  // "Open"

    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N145Click();
    void N152Click();
    void N153Click();
    void N154Click();

    // Reopens downQuery on its rows, staying on the current one.
    void refresh();

    // Opens a finished download; the library page routes audio, pages and texts to its players.
    // Without it the file goes to the desktop.
    std::function<void(const QString &path)> openFile;

private:
    // The current task's id, or 0 without tasks.
    qint64 currentTask() const;
    ResourceDownloads &downloads_;
};

class ResourceSearchTab : public QWidget {
    Q_OBJECT
public:
    // `showDownloads` switches the library page to the "Download Task" tab.
    ResourceSearchTab(ResourceSearch &search, ResourceDownloads &downloads, DownloadTaskTab &tasks,
                      std::function<void()> showDownloads, QWidget *parent = nullptr);

    QComboBox *ComboBox2 = nullptr;          // "Kind"
    QCheckBox *CheckBox13 = nullptr;         // "Author"
    QComboBox *DBLookupComboBox4 = nullptr;  // names of T_user
    QLineEdit *Edit1 = nullptr;              // "Keyword"
    QPushButton *Button122 = nullptr;        // "Search"
    QPushButton *Button123 = nullptr;        // "All shared resources"
    QPushButton *Button246 = nullptr;        // "Download"
    QTableView *DBGrid14 = nullptr;
    QMenu *menu = nullptr;
    QAction *N148 = nullptr;  // "All share"
    QAction *N150 = nullptr;  // "Clear"
    QAction *N151 = nullptr;  // "Delete"
    QAction *N149 = nullptr;  // "Download"

    void Button122Click();
    void Button123Click();
    void CheckBox13Click();
    void N150Click();
    void N151Click();
    void Button246Click();

    // Fills the author look-up box with the staff directory's names.
    void fillAuthors();

private:
    ResourceSearch &search_;
    ResourceDownloads &downloads_;
    DownloadTaskTab &tasks_;
    std::function<void()> showDownloads_;
};
