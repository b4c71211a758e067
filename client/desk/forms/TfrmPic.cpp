/*
 * Shows an album of JPEG pictures from one folder in a grid four columns wide, adds pictures to it
 * and hands a chosen one to the caller. Load decodes the folder into pictures_, and the grid holds
 * no items of its own: a cell's number, column + 4 * row, is the index into that vector both for
 * painting and for inserting. Adding copies the file's bytes into the folder under a free name
 * made by CopyName. Inserting calls the callback given to the constructor and then closes the
 * dialog.
 */
#include "client/desk/forms/TfrmPic.h"

#include "client/core/Globals.h"
#include "client/desk/DeskClock.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemColours.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Each cell shows its picture stretched to the whole cell.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    ThumbnailDelegate(const std::vector<QImage> &pictures, QObject *parent)
        : QStyledItemDelegate(parent), pictures_(pictures)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int number = index.column() + 4 * index.row();
        // The last row can have more cells than pictures; those beyond the end stay blank.
        if (number >= 0 && size_t(number) < pictures_.size())
            painter->drawImage(option.rect, pictures_[size_t(number)]);
    }

private:
    // A reference to the dialog's vector, so a reload shows without a new delegate.
    const std::vector<QImage> &pictures_;
};

}  // namespace

TfrmPic::TfrmPic(InsertPicture insert, QWidget *parent) : QDialog(parent), insert_(std::move(insert))
{
    setObjectName(QStringLiteral("frmPic"));
    setWindowTitle(QStringLiteral("Picture"));
    ui::setOwnBackground(this, Qt::white);
    auto *column = new QVBoxLayout(this);
    DrawGrid1 = new QTableWidget(this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    // The same 4 is used in the delegate, Load and BitBtn4Click; a change here must be made there
    // too.
    DrawGrid1->setColumnCount(4);
    DrawGrid1->horizontalHeader()->hide();
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(120);
    DrawGrid1->verticalHeader()->setDefaultSectionSize(120);
    DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid1->setItemDelegate(new ThumbnailDelegate(pictures_, DrawGrid1));
    DrawGrid1->setFixedWidth(4 * 121 + 24);
    DrawGrid1->setMinimumHeight(3 * 121);
    connect(DrawGrid1, &QTableWidget::cellDoubleClicked, this, [this] { BitBtn4Click(); });
    column->addWidget(DrawGrid1, 1);

    auto *buttons = new QHBoxLayout;
    column->addLayout(buttons);
    struct Button {
        const char *name;
        const char *caption;
        void (TfrmPic::*run)();
    };
    const Button list[] = {
        {"BitBtn1", "Add directory", &TfrmPic::BitBtn1Click},
        {"BitBtn2", "Add file", &TfrmPic::BitBtn2Click},
        {"BitBtn4", "Insert", &TfrmPic::BitBtn4Click},
    };
    for (const Button &b : list) {
        auto *button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QPushButton::clicked, this, [this, run = b.run] { (this->*run)(); });
        buttons->addWidget(button);
    }
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BitBtn5"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // Comes last because Load sets the row count of DrawGrid1.
    Load();
}

TfrmPic::~TfrmPic() = default;

QString TfrmPic::AlbumFolder()
{
    // No separator is added between the two parts, so AppDir has to end with one.
    return AppDir + QStringLiteral("pic/");
}

QString TfrmPic::CopyName(const QString &sourceFile, const QDate &today)
{
    // The outer fileName keeps only what follows the last slash, so a date text with slashes
    // cannot lead into a subfolder: a date a/b/c and cat.jpg give ccat.jpg.
    const QString name = QFileInfo(locale_fmt::DateToStr(today) + QFileInfo(sourceFile).fileName()).fileName();
    const QDir folder(AlbumFolder());
    if (!folder.exists(name))
        return folder.filePath(name);
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // If ccat.jpg is taken, ccat-2.jpg is tried, then ccat-3.jpg, up to the first free name. The
    // number goes before the last suffix, so the extension is kept.
    for (int n = 2;; ++n) {
        const QString numbered = info.completeBaseName() + QStringLiteral("-%1").arg(n) + suffix;
        if (!folder.exists(numbered))
            return folder.filePath(numbered);
    }
}

void TfrmPic::Load()
{
    pictures_.clear();
    const QDir folder(AlbumFolder());
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        QImage picture;
        // A file that does not decode is left out; the others still show.
        if (picture.load(entry.filePath(), "JPEG"))
            pictures_.push_back(picture);
    }
    // The division rounds down and one row is added, so an empty album still has a row; 3 pictures
    // give 1 row, 5 give 2.
    DrawGrid1->setRowCount(static_cast<int>(pictures_.size()) / 4 + 1);
    // Going from one picture to two leaves the row count at 1, so the repaint is requested
    // explicitly.
    DrawGrid1->viewport()->update();
}

// Copies one picture into the album under a new name; a file that is no JPEG picture is refused
// with a message and nothing is copied.
bool TfrmPic::addPicture(const QString &sourceFile)
{
    QImage probe;
    // Decoding comes before the folder or the target is created, so a refused file leaves no
    // trace.
    if (!probe.load(sourceFile, "JPEG")) {
        ui::message(this, QStringLiteral("The picture cannot be read: ") + sourceFile, {}, ui::Icon::Warning);
        return false;
    }
    QDir().mkpath(AlbumFolder());
    QFile source(sourceFile);
    QFile target(CopyName(sourceFile, desk::Now().date()));
    // NewOnly makes the open fail if the name was taken after CopyName looked, so an existing
    // picture is not overwritten.
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // A short or failed write removes the partial copy.
    if (target.write(bytes) != bytes.size()) {
        target.remove();
        return false;
    }
    return true;
}

void TfrmPic::BitBtn2Click()
{
    const QString file = ui::getOpenFileName(this);
    if (!file.isEmpty())
        addPicture(file);
    Load();
}

void TfrmPic::BitBtn1Click()
{
    const QString folder = ui::getExistingDirectory(this, QStringLiteral("Select"));
    if (folder.isEmpty())
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        // Upper case lets Jpg and jpeg match as well. A file that addPicture refuses does not stop
        // the loop.
        const QString extension = entry.suffix().toUpper();
        if (extension == QLatin1String("JPG") || extension == QLatin1String("JPEG"))
            addPicture(entry.filePath());
    }
}

void TfrmPic::BitBtn4Click()
{
    const int number = DrawGrid1->currentColumn() + 4 * DrawGrid1->currentRow();
    // Row and column are -1 when no cell is current. With 5 pictures, the second cell of the
    // second row is number 5, one past the end, and is ignored.
    if (DrawGrid1->currentRow() < 0 || DrawGrid1->currentColumn() < 0 || number >= static_cast<int>(pictures_.size()))
        return;
    // The callback runs before accept, while the dialog and its pictures still exist.
    insert_(pictures_[static_cast<size_t>(number)]);
    accept();
}
