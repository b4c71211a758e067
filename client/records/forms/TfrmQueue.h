#pragma once
// The send-queue viewer ("Send Queue"): one page per record type with a queue page, in the order
// of QueueTypes, each a read-only grid of the rows still waiting for delivery ("待发送") with the
// addresses not reached yet. Its popup menu pushes the active page's queue at once ("Send
// immediately") or gives up the current row ("Send canceled"). Made once on first use, owned by the main window, shown modally.

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class QTableView;

namespace db {
class DataSource;
class Query;
}  // namespace db
namespace records {
struct RecordType;
}

namespace records_ui {

class TfrmQueue : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQueue(QWidget *parent = nullptr);
    ~TfrmQueue() override;

    QTabWidget *PageControl1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N2 = nullptr;  // "Send immediately"
    QAction *N1 = nullptr;  // "Send canceled"

    // The page of a type (its place in QueueTypes), or -1 for a type without one.
    int pageOf(const records::RecordType &type) const;
    QTableView *grid(const records::RecordType &type) const;
    db::Query &query(int page) const;

    // The page shows the queue as it is now.
    void FormShow();
    void PageControl1Change();
    // "Send immediately": the active page's send threads are started; the page is not refreshed.
    void N2Click();
    // "Send canceled": the grid's current row of the active page becomes "已发送" with an empty
    // `sendto`, the page is read again and the type's counter runs. An empty page is left as it is.
    void N1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reopen(int page);

    struct QueuePage;
    std::vector<std::unique_ptr<QueuePage>> pages_;
};

// The viewer, made the first time (owned by the main window).
TfrmQueue *frmQueue();
// Shows the viewer modally with the type's page selected (a record page's "View the queue").
void ShowQueue(const records::RecordType &type);
// The menus' "View the queue": the viewer on the page it last showed.
void N159Click();

}  // namespace records_ui
