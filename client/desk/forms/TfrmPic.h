#pragma once
// TfrmPic: the picture album. The JPEG pictures of the album folder (pic/ beside the program) as
// thumbnails, four to a row; pictures are added by copying them into the folder, and one is
// handed to the paint tool as its floating picture.

#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class QTableWidget;

class TfrmPic : public QDialog {
    Q_OBJECT
public:
    using InsertPicture = std::function<void(const QImage &)>;
    explicit TfrmPic(InsertPicture insert, QWidget *parent = nullptr);
    ~TfrmPic() override;

    static QString AlbumFolder();
    // The album folder's name for a picture added today: the date text and the file's own name,
    // reduced to one path component; a name already taken gets a number before the extension.
    static QString CopyName(const QString &sourceFile, const QDate &today);

    void Load();
    void BitBtn1Click();  // "Add directory"
    void BitBtn2Click();  // "Add file"
    void BitBtn4Click();  // "Insert"
    const std::vector<QImage> &pictures() const { return pictures_; }
    QTableWidget *DrawGrid1 = nullptr;

private:
    bool addPicture(const QString &sourceFile);

    InsertPicture insert_;
    std::vector<QImage> pictures_;
};
