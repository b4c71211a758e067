#pragma once
// The page "Library resources" (Panel12): PageControl2 with the tab "Local Resources" (the
// library: the category tree, the list DBGrid6 over docQuery and its commands) and the two tabs
// of the shared-resource search and the download tasks. The page object and its data source
// exist from the start; its widgets are made when the panel is first shown (or made through
// make()), and stay null until then.

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TmainFrm;

class LibraryPage : public QWidget {
    Q_OBJECT
public:
    LibraryPage(TmainFrm &frame, QWidget *parent);

    // Makes the page's widgets unless they exist.
    void make() const;

    QTabWidget *PageControl2 = nullptr;
    QTreeWidget *TreeView2 = nullptr;
    QPushButton *Button105 = nullptr;  // "All"
    QPushButton *Button86 = nullptr;   // "Add directory"
    QPushButton *Button87 = nullptr;   // "Add file"
    QPushButton *Button88 = nullptr;   // "Remove"
    QLineEdit *etFileName = nullptr;   // "Title"
    QPushButton *btSearch = nullptr;   // "Query"
    QPushButton *Button241 = nullptr;  // "Open"
    QPushButton *Button242 = nullptr;  // "Open Folder"
    QPushButton *Button243 = nullptr;  // "Share"
    QPushButton *Button244 = nullptr;  // "Cancel"
    QPushButton *Button245 = nullptr;  // "Cancel All"
    QTableView *DBGrid6 = nullptr;
    QMenu *menu = nullptr;

    // The library's current category (LibraryCategory).
    QString LibraryCategory = QStringLiteral("Music");
    // Expands the whole category tree, now or when it is made.
    void ExpandTree();

    // The page entry: the page with the library's tab.
    void Image24Click();
    // A click on a category of the tree.
    void TreeView2Click(QTreeWidgetItem *node);
    void Button105Click();
    void Button86Click();
    void Button87Click();
    void Button88Click();
    void btSearchClick();
    void Button241Click();
    void Button242Click();
    void Button243Click();
    void Button244Click();
    void Button245Click();
    void ClearClick();
    void DeleteFileClick();

    // Shows a category: its rows, sorted by title clicks within it.
    void showCategory(const QString &category);

private:
    void build();
    void setShare(const QString &value);
    QString currentFile() const;
    TmainFrm &frame_;
    bool treeExpanded_ = false;
};

// Opens a file of the library or a finished download: audio in the music player, pages and texts
// in the browser page, anything else through the desktop.
void OpenLibraryFile(const QString &file);
