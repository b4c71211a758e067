#pragma once
// TfrmDraw: the paint tool. One picture drawn with lines, shapes, freehand strokes, spray, fills
// and text; rubber bands and the selection frame are drawn with the not-xor raster operation, so
// drawing the same shape a second time removes it. Opens bitmap and JPEG files, saves bitmaps and
// exports JPEG; takes pictures from the picture album as a floating picture.

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <array>
#include <functional>

class QFrame;
class QPlainTextEdit;
class QToolButton;

// A colour list with the sixteen standard colours (TColorBox).
class ColorBox : public QComboBox {
    Q_OBJECT
public:
    ColorBox(const QString &name, const QColor &initial, QWidget *parent);
    QColor selected() const;
    void setSelected(const QColor &colour);

signals:
    void colourChanged(const QColor &colour);
};

// The standard 16-colour grid: a left click picks its foreground colour, a right click its
// background colour.
class ColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit ColorGrid(QWidget *parent);
    static const std::array<QColor, 16> &colours();
    QColor foreground() const { return colours()[fg_]; }
    QColor background() const { return colours()[bg_]; }
    QRect cellRect(int index) const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int fg_ = 0;
    int bg_ = 15;
};

// The picture control: shows its bitmap stretched to its own size and passes the mouse on.
class DrawImage : public QWidget {
    Q_OBJECT
public:
    explicit DrawImage(QWidget *parent);
    QImage picture;
    bool fillsPanel = true;

signals:
    void pressed(Qt::MouseButton button, QPoint at);
    void moved(QPoint at);
    void released(Qt::MouseButton button, QPoint at);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The floating picture: dragged by the mouse, placed onto the drawing by a double click.
class FloatingPicture : public QLabel {
    Q_OBJECT
public:
    explicit FloatingPicture(QWidget *parent);
    QImage image;

signals:
    void placed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool dragging_ = false;
    QPointF last_;
};

class TfrmDraw : public QDialog {
    Q_OBJECT
public:
    enum Tool {
        Select = 1,
        Line,
        Rectangle,
        Circular,
        Round,
        Polygon,
        Pen,
        SprayGun,
        PaintBucket,
        Text,
        GetColor,
        Eraser,
        ZoomIn,
        ZoomOut
    };
    explicit TfrmDraw(QWidget *parent = nullptr);
    ~TfrmDraw() override;

    // The album of pictures the "Insert picture" command opens; by default the picture album.
    // It is given the way to hand a picture to the floating picture.
    using AlbumOpener = std::function<void(QWidget *parent, std::function<void(const QImage &)> insert)>;
    void setAlbumOpener(AlbumOpener opener) { albumOpener_ = std::move(opener); }

    void ChooseTool(int tool);
    int tool() const { return tool_; }
    void FormActivate();
    void New();
    void Open();  // NOLINT(bugprone-virtual-near-miss): the form's own menu command, not QDialog::open
    void Save();
    void Export();
    void InsertPicture();
    void ColorGrid1Click();
    void CommitText();
    // The album's "Insert": the picture floats over the drawing until placed.
    void ShowFloatingPicture(const QImage &image);

    void drawImgMouseDown(Qt::MouseButton button, QPoint at);
    void drawImgMouseMove(QPoint at);
    void drawImgMouseUp();

    const QImage &picture() const;
    QColor penColor() const { return penColor_; }
    int penWidth() const { return penWidth_; }
    bool selectionShown() const { return selection_; }

    DrawImage *drawImg = nullptr;
    FloatingPicture *img = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Shape1 = nullptr;
    ColorBox *ColorBox1 = nullptr;
    ColorBox *ColorBox2 = nullptr;
    ColorBox *ColorBox4 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    ColorGrid *ColorGrid1 = nullptr;
    QLabel *Labelx = nullptr;
    QToolButton *toolImage(int tool) const { return toolImages_[tool - 1]; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { NotXor, Copy };
    void DrawShape(Mode mode);
    void removeSelectionFrame();
    void writePicture(const QString &caption, const QString &filter, const char *format, const char *suffix);
    void fitToPanel();
    void setPicture(const QImage &image, bool fill);

    int tool_ = Select;
    bool drawing_ = false;
    bool selection_ = false;
    bool polygon_ = false;
    QPoint S_, E_;
    QColor penColor_ = Qt::black;
    QColor brushColor_ = Qt::white;
    int penWidth_ = 1;
    bool dashed_ = false;
    std::array<QToolButton *, 14> toolImages_{};
    AlbumOpener albumOpener_;
};
