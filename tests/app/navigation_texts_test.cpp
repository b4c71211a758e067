// Every navigation control of the main window as velbo builds it from all its modules: each
// left-panel label, tray and main menu item, shortcut label, picture hint and frame command
// bears its own text.

#include "VelboWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

namespace {

// Decides which lookup shownText uses for a row and which words name the place in a failure line.
// A row under the wrong place is looked for in the wrong part of the window.
enum class Place {
    Left,   // a label of the left panel
    Tray,   // an item of the tray menu
    Menu,   // an item of the main menu
    Other,  // a label, picture or button elsewhere on the window (a picture: its hint)
};

// One expected text. The name is the object name, read as Latin-1; the text is UTF-8 and is
// compared exactly, so case and spaces count: Label41 ends with a space where N49 does not, and
// N28 has "Mood diary" where N81 has "Mood Diary".
struct Control {
    Place place;
    const char *name;
    const char *text;
};

// In the order of the rows of the navigation table, then the frame commands.
const Control Controls[] = {
    {Place::Left, "Label27", "Plan"},
    {Place::Tray, "N26", "Plan"},
    {Place::Menu, "N83", "Plan"},
    {Place::Left, "Label28", "Memo"},
    {Place::Tray, "N27", "Memo"},
    {Place::Menu, "N82", "Memo"},
    {Place::Other, "Label172", "Memo"},
    {Place::Left, "Label29", "Mood diary"},
    {Place::Tray, "N28", "Mood diary"},
    {Place::Menu, "N81", "Mood Diary"},
    {Place::Other, "Label163", "Diary"},
    {Place::Left, "Label30", "Address Book"},
    {Place::Tray, "N29", "Address Book"},
    {Place::Menu, "N80", "Address Book"},
    {Place::Other, "Label171", "Address Book"},
    {Place::Left, "Label31", "To remind"},
    {Place::Tray, "N30", "To remind"},
    {Place::Menu, "N79", "To remind"},
    {Place::Left, "Label32", "My appointment"},
    {Place::Tray, "N32", "My appointment"},
    {Place::Menu, "N78", "My appointment"},
    {Place::Left, "Label111", "Work Plan"},
    {Place::Tray, "N33", "Work Plan"},
    {Place::Menu, "N94", "Work Plan"},
    {Place::Other, "Label25", "Corporate Affairs"},
    {Place::Left, "Label112", "Work Log"},
    {Place::Tray, "N34", "Work Log"},
    {Place::Menu, "N93", "Work Log"},
    {Place::Left, "Label90", "Attendance"},
    {Place::Tray, "N35", "Attendance"},
    {Place::Menu, "N92", "Attendance"},
    {Place::Left, "Label84", "Overtime/Leave"},
    {Place::Tray, "N36", "Overtime / Leave"},
    {Place::Menu, "N91", "Overtime / Leave"},
    {Place::Left, "Label85", "Evection"},
    {Place::Tray, "N37", "Evection"},
    {Place::Menu, "N90", "Evection"},
    {Place::Left, "Label87", "Expense/Loan"},
    {Place::Tray, "N38", "Expense / Loan"},
    {Place::Menu, "N89", "Expense / Loan"},
    {Place::Left, "Label89", "Asset"},
    {Place::Tray, "N40", "Asset"},
    {Place::Menu, "N87", "Asset"},
    {Place::Left, "Label178", "Meeting"},
    {Place::Tray, "N42", "Meeting"},
    {Place::Menu, "N86", "Meeting"},
    {Place::Left, "Label179", "Documents"},
    {Place::Tray, "N43", "Documents"},
    {Place::Menu, "N85", "Documents"},
    {Place::Left, "Label213", "Employees"},
    {Place::Tray, "N163", "Employees"},
    {Place::Menu, "N161", "Employees"},
    {Place::Left, "Label214", "Salary"},
    {Place::Tray, "N164", "Salary"},
    {Place::Menu, "N162", "Salary"},
    {Place::Left, "Label219", "Office supplies"},
    {Place::Tray, "N169", "Office supplies"},
    {Place::Menu, "N166", "Office supplies"},
    {Place::Left, "Label220", "Finance"},
    {Place::Tray, "N170", "Finance"},
    {Place::Menu, "N167", "Finance"},
    {Place::Tray, "N160", "View the queue"},
    {Place::Menu, "N159", "View the queue"},
    {Place::Other, "Label223", "View the queue"},
    {Place::Left, "Label59", "Library resources"},
    {Place::Tray, "N48", "Library resources"},
    {Place::Menu, "N106", "Library resources"},
    {Place::Other, "Label173", "Library resources"},
    {Place::Left, "Label41", "Web site address "},
    {Place::Tray, "N49", "Web site address"},
    {Place::Menu, "N105", "Web site address"},
    {Place::Other, "Label157", "Web site address"},
    {Place::Other, "Label128", "网址本"},
    {Place::Other, "Button165", "Favorites"},
    {Place::Left, "Label42", "Web browser"},
    {Place::Tray, "N50", "Web browser"},
    {Place::Menu, "N104", "Web browser"},
    {Place::Menu, "N133", "Web Browser"},
    {Place::Left, "Label43", "e-mail"},
    {Place::Tray, "N52", "e-mail"},
    {Place::Menu, "N103", "e-mail"},
    {Place::Other, "Label162", "E-mail"},
    {Place::Left, "Label47", "Intranet chat"},
    {Place::Tray, "N53", "Intranet chat"},
    {Place::Menu, "N102", "Intranet chat"},
    {Place::Other, "Label166", "Intranet chat"},
    {Place::Left, "Label48", "Remote Assistance"},
    {Place::Tray, "N54", "Remote Assistance"},
    {Place::Menu, "N101", "Remote Assistance"},
    {Place::Other, "Label170", "Video Meeting"},
    {Place::Left, "Label39", "Paint"},
    {Place::Tray, "N60", "Paint"},
    {Place::Menu, "N110", "Paint"},
    {Place::Other, "Label174", "Paint"},
    {Place::Left, "Label40", "E-map"},
    {Place::Tray, "N62", "E-map"},
    {Place::Menu, "N108", "E-map"},
    {Place::Other, "Label175", "E-map"},
    {Place::Left, "Label113", "Short Message"},
    {Place::Tray, "N57", "Short Message"},
    {Place::Menu, "N113", "Short Message"},
    {Place::Other, "Label130", "小游戏"},
    {Place::Other, "Label142", "通讯录"},
    {Place::Other, "Label143", "备忘录"},
    {Place::Other, "Label144", "资料库"},
    {Place::Other, "Label145", "小画家"},
    {Place::Other, "Label146", "小便笺"},
    {Place::Left, "Label180", "Mass e-mail"},
    {Place::Tray, "N61", "Mass e-mail"},
    {Place::Menu, "N109", "Mass e-mail"},
    {Place::Other, "Label222", "Mass e-mail"},
    {Place::Left, "Label61", "MP3 Player"},
    {Place::Tray, "MP31", "MP3 Player"},
    {Place::Menu, "MP32", "MP3 Player"},
    {Place::Other, "Label160", "Music"},
    {Place::Other, "Label125", "MP3播放"},
    {Place::Other, "Label132", "MP3播放"},
    {Place::Other, "Label140", "MP3播放"},
    {Place::Other, "Label133", "收发邮件"},
    {Place::Other, "Label134", "心情日记"},
    {Place::Other, "Label135", "网络电视"},
    {Place::Other, "Label136", "半仙算命"},
    {Place::Other, "Label137", "及时通讯"},
    {Place::Other, "Label138", "信息查询"},
    {Place::Other, "Label139", "语音阅读"},
    {Place::Other, "Label141", "远程协助"},
    {Place::Left, "Label52", "Configuration"},
    {Place::Tray, "N63", "Configuration"},
    {Place::Menu, "N123", "Configuration"},
    {Place::Menu, "velbo1", "velbo address book"},
    {Place::Other, "Label161", "Configuration"},
    {Place::Left, "Label49", "Data Backup"},
    {Place::Tray, "N64", "Data Backup"},
    {Place::Menu, "N122", "Data Backup"},
    {Place::Other, "Label169", "Data Backup"},
    {Place::Left, "Label50", "Data Recovery"},
    {Place::Tray, "N65", "Data Recovery"},
    {Place::Menu, "N121", "Data Recovery"},
    {Place::Left, "Label51", "Manual"},
    {Place::Tray, "N66", "Manual"},
    {Place::Menu, "N120", "Manual"},
    {Place::Other, "Image43", "Help"},
    {Place::Left, "Label15", "Update"},
    {Place::Tray, "N67", "Update"},
    {Place::Menu, "N119", "Update"},
    {Place::Left, "Label177", "Contact Us"},
    {Place::Tray, "N69", "Contact us"},
    {Place::Menu, "N117", "Contact Us"},
    {Place::Other, "Label35", "Contact Us"},
    // the labels that react to the pointer and open nothing
    {Place::Other, "Label129", "拼音字典"},
    {Place::Other, "Label127", "影视播放"},
    {Place::Other, "Label126", "我的相册"},
    // the frame commands
    {Place::Tray, "N1", "Show / Hide Window"},
    {Place::Menu, "N76", "Show / Hide Window"},
    {Place::Other, "Image1", "Show / Hide Left "},
    {Place::Other, "Image2", "Show / Hide Left "},
    {Place::Other, "Image41", "显示/隐藏菜单"},
    {Place::Menu, "N131", "Show / Hide Left "},
    {Place::Menu, "N132", "Show / Hide Top"},
    {Place::Menu, "velbo2", "Back to the Desktop"},
    {Place::Other, "Button212", "Desktop"},
    {Place::Tray, "N2", "Exit"},
    {Place::Menu, "N128", "Exit"},
    {Place::Tray, "N11", "Default"},
    {Place::Tray, "N12", "Style 1"},
    {Place::Tray, "N21", "Style 2"},
    {Place::Tray, "N31", "Style 3"},
    {Place::Tray, "N41", "Style 4"},
    {Place::Tray, "N51", "Style 5"},
    {Place::Menu, "N126", "Default"},
    {Place::Menu, "N125", "Style 1"},
    {Place::Menu, "N210", "Style 2"},
    {Place::Menu, "N310", "Style 3"},
    {Place::Menu, "N410", "Style 4"},
    {Place::Menu, "N510", "Style 5"},
};

// The words that begin a failure line, so that the reader knows where on the window to look.
const char *placeName(Place place)
{
    switch (place) {
    case Place::Left:
        return "left panel";
    case Place::Tray:
        return "tray menu";
    case Place::Menu:
        return "main menu";
    case Place::Other:
        return "window";
    }
    // The switch has no default, so a compiler can warn when a new Place is not handled; this
    // return covers values outside the enumeration.
    return "";
}

}  // namespace

// Builds the whole window once and reads it in a single test. Qt Test runs initTestCase first,
// then everyControlBearsItsText, then cleanupTestCase, so the three share window_ and frame_.
class NavigationTextsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VelboWindow> window_;
    // Points into the window that window_ owns; set once build() has returned and cleared before
    // that window is destroyed.
    TmainFrm *frame_ = nullptr;

    // The text a control shows: an action's or button's text, a label's text, a picture's hint.
    QString shownText(const Control &c, QString &where) const
    {
        const QString name = QLatin1String(c.name);
        // Stays null when the lookup finds nothing. qobject_cast passes null through, so such a
        // control falls past the three casts below to "<missing>".
        QObject *found = nullptr;
        switch (c.place) {
        case Place::Left:
            // The cast leaves null for anything but a label, so an entry of another kind is
            // reported as missing too.
            found = qobject_cast<QLabel *>(frame_->launchEntry(name));
            break;
        case Place::Tray:
            // findChild goes down through all levels but follows QObject parents: an action is
            // found when the menu or something below it is its parent, not merely because the menu
            // shows it.
            found = frame_->pmPopIcon->findChild<QAction *>(name);
            break;
        case Place::Menu:
            // Searched from the menu bar, so a tray action cannot stand in for a main menu item
            // unless it is also a descendant of the bar.
            found = frame_->menuBar()->findChild<QAction *>(name);
            break;
        case Place::Other:
            // Other windows that the main window owns (the paint tool) and its pages have
            // controls of such names: the top panel's come first.
            for (QWidget *w : frame_->findChildren<QWidget *>(name)) {
                // The first match inside this window is taken, and a later one replaces it only
                // when it lies in the top panel. With matches on a page, in another window and in
                // the top panel, in that order, the first is taken, the second skipped and the
                // third wins.
                if (w->window() == frame_ && (!found || frame_->topPanel->isAncestorOf(w)))
                    found = w;
            }
            break;
        }
        where = QLatin1String(placeName(c.place));
        // text() keeps any "&" that marks a shortcut key, so an action with such a mark would
        // differ from a row written without it.
        if (auto *action = qobject_cast<QAction *>(found))
            return action->text();
        // A label that holds a picture has no text to compare, so its tool tip counts: Image43 is
        // expected to give "Help".
        if (auto *label = qobject_cast<QLabel *>(found))
            return label->pixmap().isNull() ? label->text() : label->toolTip();
        // A button without a text, such as one with only an icon, is judged by its tool tip.
        if (auto *button = qobject_cast<QAbstractButton *>(found))
            return button->text().isEmpty() ? button->toolTip() : button->text();
        // Matches no expected text in the table, so a control that is gone or renamed shows up as
        // an ordinary mismatch, beside the others, instead of stopping the run.
        return QStringLiteral("<missing>");
    }

private slots:
    // Runs once, before the test. When the check in it fails, Qt Test skips the test function, so
    // shownText is not reached with a null frame_; cleanupTestCase still runs.
    void initTestCase()
    {
        // Held by the member before anything can fail, so that cleanupTestCase also takes down a
        // half-opened window and its message handler.
        window_ = std::make_unique<VelboWindow>();
        QString error;
        // Must come before build(): it installs the handler that answers messages, loads the
        // settings and sets DataM, all of which should be in place when the main window is
        // created. The reason for a failure becomes the test's message.
        QVERIFY2(window_->openData(&error), qPrintable(error));
        frame_ = &window_->build();
        // Done before any lookup, so that the controls made here take part in the search by name,
        // including those that share a name with one in the top panel.
        frame_->makeAllPages();
        // What the shown window has beside its pages (the shortcut rows).
        frame_->makeShownWidgets();
    }

    void cleanupTestCase()
    {
        // Cleared first, so that it does not point at a destroyed window.
        frame_ = nullptr;
        // Runs the destructor of VelboWindow, which takes down the main window before the data
        // module and the module before the database, then removes the message handler.
        window_.reset();
    }

    // Goes through the whole table before judging, so that one run lists each wrong text and not
    // just the first.
    void everyControlBearsItsText()
    {
        QStringList wrong;
        for (const Control &c : Controls) {
            QString where;
            // Called in a statement of its own because it also fills `where`, which the failure
            // line below uses. If N26 showed "Plans", the line would read: tray menu N26: "Plans"
            // instead of "Plan".
            const QString shown = shownText(c, where);
            if (shown != QString::fromUtf8(c.text))
                wrong << QStringLiteral("%1 %2: \"%3\" instead of \"%4\"")
                             .arg(where, QLatin1String(c.name), shown, QString::fromUtf8(c.text));
        }
        // One mismatch per line in a single failure message; an empty list passes.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots above. The moc
// file is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(NavigationTextsTest)
#include "navigation_texts_test.moc"
