#pragma once
// The collected web links ("Collection site", Panel8) on the personal page pattern, the
// favourite-site dialog the browser page's "Collection" opens (TfrmFavor), and the contact box
// of "Contact us" (TfrmAbout).

#include "client/desk/forms/PersonalPage.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace desk_ui {

class LinksPage : public QObject {
    Q_OBJECT
public:
    explicit LinksPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    QLineEdit *DBEdit81 = nullptr;  // "Title" (NAME)
    QLineEdit *DBEdit82 = nullptr;  // "URL" (LINK)
    QLineEdit *DBEdit83 = nullptr;  // "Kind" (KIND)
    QLineEdit *Edit81 = nullptr;    // "Keyword"

    void Image14Click();
    void DBGrid8DblClick();
    void Button63Click();   // "Add"
    void Button64Click();   // "Edit"
    void Button65Click();   // "Delete"
    void Button66Click();   // "Save"
    void Button67Click();   // "Query"
    void Button48Click();   // "Prior"
    void Button62Click();   // "Next"
    void Button103Click();  // "All"
};

// "Collection site": a link typed in plain fields, appended to the links on "OK".
class TfrmFavor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFavor(QWidget *parent);
    QLineEdit *Edit1 = nullptr;  // "Title"
    QLineEdit *Edit2 = nullptr;  // "URL", filled by the caller
    QLineEdit *Edit3 = nullptr;  // "Kind"

    void Button63Click();  // "OK"
    void Button64Click();  // "Cancel"

protected:
    void showEvent(QShowEvent *event) override;
};

// "Contact us": the product with its version above the maker's contact lines; a click anywhere
// closes it.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent);
    QWidget *Panel1 = nullptr;

    void Panel1Click();

    // The contact lines of the build.
    static QString ContactMailLine();
    static QString ContactWebLine();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// The installed links page; null before InstallWebPages.
LinksPage *linksPage();
void setLinksPage(LinksPage *page);

}  // namespace desk_ui
