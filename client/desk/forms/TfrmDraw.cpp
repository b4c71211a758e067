/*
 * Runs a small raster paint window whose picture is one RGB32 QImage owned by drawImg, with a tool
 * panel, colour boxes and a 16-colour grid around it. Mouse events reach drawImgMouseDown,
 * drawImgMouseMove and drawImgMouseUp as signals; these keep the drag's two points in S_ and E_
 * and call DrawShape, which paints into the picture by the current tool_. Rubber bands and the
 * selection frame live in the picture's own pixels, so they must be drawn again with the same
 * points, colour and tool to vanish before any of these change. Text and inserted pictures float
 * as separate widgets over the drawing and are painted into it on commit.
 */
#include "client/desk/forms/TfrmDraw.h"

#include "client/desk/forms/DeskIcons.h"
#include "client/desk/forms/TfrmPic.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

struct ToolEntry {
    const char *image;
    const char *hint;
};
// The order must match enum TfrmDraw::Tool: the constructor takes Tools[t - 1] for tool t, so
// PaintBucket, which is 9, takes entry 8. The first string becomes the button's object name, the
// second its tooltip.
const ToolEntry Tools[14] = {
    {"Image23", "Select"},       {"Image7", "Line"},      {"Image22", "Rectangle"}, {"Image10", "Circular"},
    {"Image21", "Round"},        {"Image17", "Polygon"},  {"Image24", "Pen"},       {"Image18", "Spray gun"},
    {"Image20", "Paint bucket"}, {"Image19", "Text"},     {"Image16", "Get color"}, {"Image15", "Eraser"},
    {"Image13", "Zoom in"},      {"Image14", "Zoom out"},
};

// The rectangle from a to b as the two corners give it.
QRect span(QPoint a, QPoint b)
{
    // Corners may come in either order. From (10, 5) and (4, 9) the result starts at (4, 5) with
    // size 6 x 4, which covers x 4 to 9 and y 5 to 8.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

// The outline of a shape from a to b covers the same pixels as the fill of span(a, b).
QRect outline(QPoint a, QPoint b)
{
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height,
    // so the size is cut by one: the 6 x 4 span becomes 5 x 3 and its outline still covers 6 x 4
    // pixels. The paint bucket relies on this to cover the selection frame.
    return span(a, b).adjusted(0, 0, -1, -1);
}

QToolButton *imageButton(const char *name, const QIcon &icon, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

}  // namespace

// ---- ColorBox -------------------------------------------------------------------------------

namespace {

QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(32, 14);
    pixmap.fill(colour);
    QPainter p(&pixmap);
    // The gray border keeps a white swatch visible on a white list.
    p.setPen(Qt::gray);
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

}  // namespace

ColorBox::ColorBox(const QString &name, const QColor &initial, QWidget *parent) : QComboBox(parent)
{
    setObjectName(name);
    setIconSize(QSize(32, 14));
    for (const QColor &colour : ColorGrid::colours())
        addItem(swatch(colour), QString(), colour);
    setSelected(initial);
    // Connected after the list is filled and the first colour is set, so building the box emits no
    // colourChanged.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit colourChanged(selected()); });
}

QColor ColorBox::selected() const
{
    return currentData().value<QColor>();
}

void ColorBox::setSelected(const QColor &colour)
{
    // A colour outside the sixteen is appended as a new entry, so the box can show whatever colour
    // it is given. A second call with the same colour finds that entry again.
    int index = findData(colour);
    if (index < 0) {
        addItem(swatch(colour), QString(), colour);
        index = count() - 1;
    }
    // Setting the colour from code must not emit colourChanged; only a change made through the box
    // itself reaches the form's handlers. ColorGrid1Click therefore sets penColor_ and brushColor_
    // itself.
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

// ---- ColorGrid ------------------------------------------------------------------------------

ColorGrid::ColorGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorGrid1"));
    // The extra pixel in each direction, 129 x 33 in all, leaves room for the right and bottom
    // border of the last cells, since drawRect on a 16 x 16 cell reaches one pixel beyond it.
    setFixedSize(8 * 16 + 1, 2 * 16 + 1);
}

const std::array<QColor, 16> &ColorGrid::colours()
{
    static const std::array<QColor, 16> standard = {
        QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
    };
    return standard;
}

QRect ColorGrid::cellRect(int index) const
{
    // Two rows of eight cells: index 10 is column 2 of row 1 and starts at (32, 16).
    return QRect((index % 8) * 16, (index / 8) * 16, 16, 16);
}

void ColorGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int i = 0; i < 16; ++i) {
        const QRect r = cellRect(i);
        p.fillRect(r, colours()[i]);
        p.setPen(Qt::gray);
        p.drawRect(r);
        // The letter contrasts with its cell: silver has lightness 192 and gets a black mark, navy
        // a white one.
        const QColor mark = colours()[i].lightness() > 128 ? Qt::black : Qt::white;
        p.setPen(mark);
        if (i == fg_)
            p.drawText(r, Qt::AlignCenter, QStringLiteral("F"));
        if (i == bg_)
            p.drawText(r, Qt::AlignCenter, i == fg_ ? QStringLiteral("FB") : QStringLiteral("B"));
    }
}

void ColorGrid::mousePressEvent(QMouseEvent *event)
{
    // Cells do not overlap, so the first hit is the only one. A click on the extra edge pixel,
    // such as x = 128, hits no cell and emits nothing. Buttons other than the right one set the
    // foreground.
    for (int i = 0; i < 16; ++i)
        if (cellRect(i).contains(event->position().toPoint())) {
            (event->button() == Qt::RightButton ? bg_ : fg_) = i;
            update();
            emit clicked();
            return;
        }
}

// ---- DrawImage ------------------------------------------------------------------------------

DrawImage::DrawImage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drawImg"));
    // With tracking on, moves arrive without a pressed button too, which keeps the form's
    // coordinate label up to date while nothing is drawn.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void DrawImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Stretching to the widget's rectangle is what makes zooming work: the zoom tools resize the
    // widget and leave the picture's pixels alone.
    p.drawImage(rect(), picture);
}

void DrawImage::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->position().toPoint());
}

void DrawImage::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position().toPoint());
}

void DrawImage::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button(), event->position().toPoint());
}

// ---- FloatingPicture ------------------------------------------------------------------------

FloatingPicture::FloatingPicture(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("img"));
    setCursor(Qt::SizeAllCursor);
    hide();
}

void FloatingPicture::mousePressEvent(QMouseEvent *event)
{
    dragging_ = true;
    // Global positions are used because the widget moves under the mouse during the drag; a
    // position relative to the widget would shift with every move.
    last_ = event->globalPosition();
}

void FloatingPicture::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return;
    const QPointF delta = event->globalPosition() - last_;
    last_ = event->globalPosition();
    move(pos() + delta.toPoint());
}

void FloatingPicture::mouseReleaseEvent(QMouseEvent *)
{
    dragging_ = false;
}

void FloatingPicture::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double click arrives here and not in mousePressEvent. Clearing the
    // flag keeps the picture from following the mouse once it is placed.
    dragging_ = false;
    emit placed();
}

// ---- TfrmDraw -------------------------------------------------------------------------------

TfrmDraw::TfrmDraw(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDraw"));
    setWindowTitle(QStringLiteral("Paint"));
    resize(1024, 730);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);

    // Top bar.
    auto *bar = new QHBoxLayout;
    column->addLayout(bar);
    struct Command {
        const char *image;
        const char *label;
        const char *caption;
        DeskIcon icon;
        void (TfrmDraw::*run)();
    };
    const Command commands[] = {
        {"Image1", "Label1", "New", DeskIcon::New, &TfrmDraw::New},
        {"Image2", "Label2", "Open", DeskIcon::Open, &TfrmDraw::Open},
        {"Image3", "Label3", "Save", DeskIcon::Save, &TfrmDraw::Save},
        {"Image6", "Label7", "Export", DeskIcon::Export, &TfrmDraw::Export},
    };
    for (const Command &c : commands) {
        auto *button = imageButton(c.image, deskIcon(c.icon), QString::fromLatin1(c.caption), this);
        button->setObjectName(QLatin1String(c.image));
        button->setText(QString::fromLatin1(c.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The member pointer is copied into the lambda because the commands array is gone when the
        // constructor returns.
        connect(button, &QToolButton::clicked, this, [this, run = c.run] { (this->*run)(); });
        bar->addWidget(button);
    }
    auto addBox = [this, bar](const char *caption, ColorBox *box) {
        bar->addWidget(new QLabel(QString::fromLatin1(caption), this));
        bar->addWidget(box);
    };
    ColorBox1 = new ColorBox(QStringLiteral("ColorBox1"), Qt::black, this);
    ColorBox2 = new ColorBox(QStringLiteral("ColorBox2"), Qt::white, this);
    ColorBox4 = new ColorBox(QStringLiteral("ColorBox4"), Qt::white, this);
    addBox("Foreground", ColorBox1);
    addBox("Background", ColorBox2);
    addBox("Fill color", ColorBox4);
    bar->addWidget(new QLabel(QStringLiteral("Width"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"),
                         QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")});
    bar->addWidget(ComboBox1);
    bar->addStretch(1);
    auto *close = imageButton("Image9", deskIcon(DeskIcon::Exit), QStringLiteral("退出"), this);
    auto *closeLabel = imageButton("Label6", QIcon(), QStringLiteral("Close"), this);
    closeLabel->setText(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(closeLabel, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    bar->addWidget(closeLabel);

    connect(ColorBox1, &ColorBox::colourChanged, this, [this](const QColor &c) { penColor_ = c; });
    connect(ColorBox4, &ColorBox::colourChanged, this, [this](const QColor &c) { brushColor_ = c; });
    // Panel3 is created further down, so this handler may run only after construction; ColorBox
    // stays quiet until its selection changes. The eraser reads ColorBox2 directly and needs no
    // field here.
    connect(ColorBox2, &ColorBox::colourChanged, this, [this](const QColor &c) {
        QPalette pal = Panel3->palette();
        pal.setColor(QPalette::Window, c);
        Panel3->setPalette(pal);
    });
    // Text that is not a whole number leaves the last width in force, so a half-typed entry does
    // no harm. Typing 12 sets the width to 1 and then to 12.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        bool ok = false;
        const int width = text.trimmed().toInt(&ok);
        if (ok)
            penWidth_ = width;
    });

    // Tool panel and drawing panel.
    auto *middle = new QHBoxLayout;
    column->addLayout(middle, 1);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(2 * 36 + 8);
    // Tracking plus the event filter lets eventFilter see the mouse reach the tool panel with no
    // button held, which is the moment an open text box is committed.
    Panel1->setMouseTracking(true);
    Panel1->installEventFilter(this);
    for (int t = 1; t <= 14; ++t) {
        auto *button = imageButton(Tools[t - 1].image, deskIcon(toolIcon(t)), QString::fromLatin1(Tools[t - 1].hint),
                                   Panel1);
        // Two columns with a step of 36 pixels: tool 5 lands in column 0 of row 2, at (4, 76).
        // Seven rows end at 4 + 7 * 36, and the two buttons below start 8 pixels further down.
        button->setGeometry(4 + ((t - 1) % 2) * 36, 4 + ((t - 1) / 2) * 36, 32, 32);
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, t] { ChooseTool(t); });
        toolImages_[t - 1] = button;
    }
    auto *insert = imageButton("Image12", deskIcon(DeskIcon::InsertPicture), QStringLiteral("Insert picture"), Panel1);
    insert->setGeometry(4, 4 + 7 * 36 + 8, 32, 32);
    connect(insert, &QToolButton::clicked, this, &TfrmDraw::InsertPicture);
    auto *exportJpeg = imageButton("Image11", deskIcon(DeskIcon::Export), QStringLiteral("Export"), Panel1);
    exportJpeg->setGeometry(40, 4 + 7 * 36 + 8, 32, 32);
    connect(exportJpeg, &QToolButton::clicked, this, &TfrmDraw::Export);
    for (QWidget *w : {static_cast<QWidget *>(insert), static_cast<QWidget *>(exportJpeg)})
        w->installEventFilter(this);
    Shape1 = new QFrame(Panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid #d04020; background: transparent; }"));
    // The marker lies on top of the chosen button, so it must let clicks through to it.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->resize(34, 34);
    middle->addWidget(Panel1);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setAutoFillBackground(true);
    QPalette white = Panel3->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel3->setPalette(white);
    Panel3->installEventFilter(this);
    drawImg = new DrawImage(Panel3);
    img = new FloatingPicture(Panel3);
    Memo1 = new QPlainTextEdit(Panel3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont memoFont(QStringLiteral("方正舒体"));
    memoFont.setPixelSize(19);
    Memo1->setFont(memoFont);
    Memo1->resize(220, 90);
    Memo1->hide();
    middle->addWidget(Panel3, 1);
    connect(drawImg, &DrawImage::pressed, this, &TfrmDraw::drawImgMouseDown);
    connect(drawImg, &DrawImage::moved, this, &TfrmDraw::drawImgMouseMove);
    connect(drawImg, &DrawImage::released, this, [this] { drawImgMouseUp(); });
    // Both widgets are children of Panel3, so the difference of their positions is the place in
    // the drawing: img at (61, 41) over drawImg at (1, 1) paints at (60, 40). The inner block ends
    // the painter before the repaint is requested.
    connect(img, &FloatingPicture::placed, this, [this] {
        {
            QPainter p(&drawImg->picture);
            p.drawImage(img->pos() - drawImg->pos(), img->image);
        }
        img->hide();
        S_ = QPoint(0, 0);
        drawImg->update();
    });

    auto *bottom = new QHBoxLayout;
    column->addLayout(bottom);
    ColorGrid1 = new ColorGrid(this);
    connect(ColorGrid1, &ColorGrid::clicked, this, &TfrmDraw::ColorGrid1Click);
    bottom->addWidget(ColorGrid1);
    Labelx = new QLabel(QStringLiteral("X: , Y: "), this);
    Labelx->setObjectName(QStringLiteral("Labelx"));
    bottom->addWidget(Labelx);
    bottom->addStretch(1);

    // The default opener runs the album modally, so the local dialog lives until exec returns.
    // setAlbumOpener can replace it.
    albumOpener_ = [](QWidget *parent, std::function<void(const QImage &)> insertPicture) {
        TfrmPic album(std::move(insertPicture), parent);
        album.exec();
    };
    // Must follow the creation of the tool buttons, Shape1 and drawImg, all of which ChooseTool
    // uses.
    ChooseTool(Select);
    fitToPanel();
}

TfrmDraw::~TfrmDraw() = default;

const QImage &TfrmDraw::picture() const
{
    return drawImg->picture;
}

void TfrmDraw::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

bool TfrmDraw::eventFilter(QObject *watched, QEvent *event)
{
    // An opened file keeps its own size, so only a picture with fillsPanel set follows the panel.
    // The other branch serves the tool panel and its buttons: the mouse arriving there paints the
    // open text box into the picture. In both cases the event still goes on to its widget.
    if (watched == Panel3 && event->type() == QEvent::Resize && drawImg->fillsPanel)
        fitToPanel();
    else if (watched != Panel3 && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
             && Memo1->isVisible())
        CommitText();
    return QDialog::eventFilter(watched, event);
}

// While the picture fills the panel it follows the panel's size, keeping what is drawn.
void TfrmDraw::fitToPanel()
{
    const QRect area = Panel3->contentsRect();
    drawImg->setGeometry(area);
    // An empty area is skipped because an image of no size would be null and the drawing would be
    // lost. Otherwise the old picture is copied unscaled to the top left of a white one; a larger
    // area adds white at the right and bottom, a smaller one crops there.
    if (drawImg->picture.size() != area.size() && !area.isEmpty()) {
        QImage grown(area.size(), QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter p(&grown);
        p.drawImage(0, 0, drawImg->picture);
        // Ending the painter first lets the assignment share the pixels; copying an image that is
        // still being painted on makes a full copy.
        p.end();
        drawImg->picture = grown;
    }
    drawImg->update();
}

void TfrmDraw::setPicture(const QImage &image, bool fill)
{
    // The flag decides whether later panel resizes reach fitToPanel. Without fill the widget takes
    // the image's size, so one widget pixel is one picture pixel until a zoom.
    drawImg->fillsPanel = fill;
    drawImg->picture = image.convertToFormat(QImage::Format_RGB32);
    if (fill)
        fitToPanel();
    else
        drawImg->setGeometry(QRect(Panel3->contentsRect().topLeft(), image.size()));
    drawImg->update();
}

void TfrmDraw::FormActivate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    // Each activation, and so each show event, replaces the current picture with a blank one.
    New();
}

void TfrmDraw::New()
{
    // The lower limit of 1 x 1 keeps the image valid when the panel has no size yet.
    QImage blank(Panel3->contentsRect().size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    blank.fill(Qt::white);
    setPicture(blank, true);
    // Equal points make DrawShape return early for the shape tools, so removing a frame left from
    // the former picture does not mark the blank one.
    S_ = E_ = QPoint(0, 0);
}

void TfrmDraw::Open()  // NOLINT(bugprone-virtual-near-miss): the form's own menu command
{
    const QString name = ui::getOpenFileName(this, {}, {},
                                             QStringLiteral("位图文件 (*.bmp);;JPG图形文件 (*.jpg *.jpeg)"));
    if (name.isEmpty())
        return;
    // A .bmp suffix in any letter case selects the BMP format; other names are loaded as JPEG.
    const bool bitmap = QFileInfo(name).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    QImage image;
    if (!image.load(name, bitmap ? "BMP" : "JPEG") || image.isNull()) {
        ui::message(this, QStringLiteral("The picture cannot be read: ") + name, {}, ui::Icon::Warning);
        return;
    }
    setPicture(image, false);
}

// A name typed without an extension gets the format's own.
void TfrmDraw::writePicture(const QString &caption, const QString &filter, const char *format, const char *suffix)
{
    QString name = ui::getSaveFileName(this, caption, {}, filter);
    if (name.isEmpty())
        return;
    // "plan" becomes "plan.bmp" when saving a bitmap, while "plan.old" stays as typed. The format
    // is passed explicitly, so the suffix does not choose it.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(suffix);
    if (!drawImg->picture.save(name, format))
        ui::message(this, QStringLiteral("The picture cannot be saved: ") + name, {}, ui::Icon::Warning);
}

void TfrmDraw::Save()
{
    // Text still in the floating box is not part of the picture until it is committed.
    CommitText();
    writePicture({}, QStringLiteral("位图文件 (*.BMP *.bmp)"), "BMP", ".bmp");
}

void TfrmDraw::Export()
{
    writePicture(QStringLiteral("导出JPEG图像"), QStringLiteral("JPEG图形文件 (*.jpg)"), "JPEG", ".jpg");
}

void TfrmDraw::removeSelectionFrame()
{
    if (selection_) {
        // Not-xor computes not(pen xor pixel), so a second pass restores the pixel: a black pen
        // turns white to black, then black back to white. Drawing a selection sets selection_, so
        // it has to be cleared after the call.
        DrawShape(Mode::NotXor);
        selection_ = false;
    }
}

void TfrmDraw::ChooseTool(int tool)
{
    // DrawShape goes by tool_, so the frame is removed before tool_ changes. The paint bucket
    // keeps the frame because it marks the area to fill.
    if (tool != Select && tool != PaintBucket)
        removeSelectionFrame();
    QToolButton *image = toolImages_[tool - 1];
    // Shape1 is 34 pixels wide around a 32-pixel button, so one pixel shows on each side.
    Shape1->move(image->pos() - QPoint(1, 1));
    Shape1->raise();
    drawImg->setCursor(toolCursor(tool));
    tool_ = tool;
}

void TfrmDraw::InsertPicture()
{
    removeSelectionFrame();
    // The callback puts the picture into img, a widget apart from the drawing, so it is still
    // floating after FormActivate.
    albumOpener_(this, [this](const QImage &image) { ShowFloatingPicture(image); });
    // Coming back from the album activates the paint tool again.
    FormActivate();
    tool_ = Select;
}

void TfrmDraw::ShowFloatingPicture(const QImage &image)
{
    // The image is kept beside the label's pixmap because placing it paints this image into the
    // drawing.
    img->image = image.convertToFormat(QImage::Format_RGB32);
    img->setPixmap(QPixmap::fromImage(img->image));
    img->resize(image.size());
    img->move(drawImg->pos());
    img->show();
    img->raise();
}

void TfrmDraw::ColorGrid1Click()
{
    // The frame was drawn in penColor_, and only the same colour cancels it, so it goes before the
    // colour changes.
    removeSelectionFrame();
    penColor_ = ColorGrid1->foreground();
    ColorBox1->setSelected(penColor_);
    brushColor_ = ColorGrid1->background();
    ColorBox4->setSelected(brushColor_);
}

void TfrmDraw::CommitText()
{
    // A hidden box means there is nothing to commit, so callers need not check first.
    if (!Memo1->isVisible())
        return;
    const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    const QPoint origin = Memo1->pos() - drawImg->pos();
    {
        QPainter p(&drawImg->picture);
        p.setFont(QFont(QStringLiteral("Arial"), 12));
        p.setPen(ColorBox1->selected());
        // Each line gets a strip 20 pixels high: the third starts 40 pixels below the box's top.
        // The 4000-pixel width leaves room for long lines, which are not wrapped.
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRect(origin.x(), origin.y() + 20 * i, 4000, 20), Qt::AlignLeft | Qt::AlignTop, lines[i]);
    }
    Memo1->hide();
    drawImg->update();
}

void TfrmDraw::drawImgMouseDown(Qt::MouseButton button, QPoint at)
{
    // Returns before drawing_ is set, so moves after a zoom click draw nothing. Zooming in turns a
    // 400 x 300 widget into 800 x 600, zooming out into 200 x 150; odd sizes round down.
    if (tool_ == ZoomIn || tool_ == ZoomOut) {
        const QSize size = drawImg->size();
        drawImg->resize(tool_ == ZoomIn ? size * 2 : QSize(size.width() / 2, size.height() / 2));
        return;
    }
    drawing_ = true;
    if (tool_ == GetColor) {
        const QPoint probe = at + QPoint(3, 26);
        // The probe lies 26 pixels below the pointer, so near the bottom edge it can leave the
        // picture; the pen colour then stays as it was.
        if (drawImg->picture.valid(probe))
            penColor_ = drawImg->picture.pixelColor(probe);
        return;
    }
    // A right press ends the chain of polygon sides. The code below still sets S_ and E_ to the
    // same point, so the release that follows adds no side.
    if (button == Qt::RightButton) {
        polygon_ = false;
        drawing_ = false;
    } else if (tool_ == Polygon) {
        if (polygon_) {
            // The next side starts where the last one ended, wherever the press is: after a side
            // from (10, 10) to (50, 10), dragging to (50, 40) draws from (50, 10). Only the first
            // press sets a new starting point.
            S_ = E_;
            return;
        }
        polygon_ = true;
    }
    if (tool_ == PaintBucket && selection_) {
        // S_ and E_ still hold the corners of the selection frame, since ChooseTool left it in
        // place.
        DrawShape(Mode::Copy);
    } else if (tool_ == Text) {
        Memo1->move(drawImg->pos() + at);
        Memo1->show();
        Memo1->raise();
        Memo1->setFocus();
        QPalette pal = Memo1->palette();
        pal.setColor(QPalette::Text, ColorBox1->selected());
        Memo1->setPalette(pal);
    } else {
        // The old frame has to be removed while S_ and E_ still hold its corners. A click without
        // a drag then leaves equal points, for which DrawShape draws nothing.
        if (tool_ == Select && selection_)
            DrawShape(Mode::NotXor);
        S_ = E_ = at;
        // The pen and eraser offsets must equal those in drawImgMouseMove, or a stroke would start
        // with a jump.
        if (tool_ == Pen)
            S_ = E_ = at + QPoint(-16, 16);
        else if (tool_ == Eraser)
            S_ = E_ = at + QPoint(5, 23);
    }
}

void TfrmDraw::drawImgMouseMove(QPoint at)
{
    Labelx->setText(QStringLiteral("X, Y: %1, %2").arg(at.x()).arg(at.y()));
    if (!drawing_)
        return;
    // Draws the last rubber band again at the old E_, which removes it, before E_ moves. On the
    // first move S_ equals E_ and nothing is drawn.
    if (tool_ < Pen)
        DrawShape(Mode::NotXor);
    E_ = at;
    if (tool_ == Pen)
        E_ = at + QPoint(-16, 16);
    else if (tool_ == Eraser)
        E_ = at + QPoint(5, 23);
    else if (tool_ == SprayGun)
        S_ = at + QPoint(0, 25);
    // Relies on the order of enum Tool: Select to Polygon show a removable band, while the later
    // tools paint for good on each move.
    DrawShape(tool_ > Polygon ? Mode::Copy : Mode::NotXor);
}

void TfrmDraw::drawImgMouseUp()
{
    // The final shape covers the same pixels as the last rubber band, so the band needs no removal
    // first. Select is left out because its frame must stay removable.
    if (tool_ >= Line && tool_ <= Polygon)
        DrawShape(Mode::Copy);
    drawing_ = false;
}

void TfrmDraw::DrawShape(Mode mode)
{
    // A shape of no extent draws nothing, as a rubber band that has not moved yet.
    if (tool_ <= Polygon && S_ == E_)
        return;
    QPainter p(&drawImg->picture);
    p.setCompositionMode(mode == Mode::NotXor ? QPainter::RasterOp_NotSourceXorDestination
                                              : QPainter::CompositionMode_SourceOver);
    auto usePen = [&p, this](const QColor &colour, int width) {
        p.setPen(QPen(colour, width, dashed_ ? Qt::DashLine : Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    };
    usePen(penColor_, penWidth_);
    p.setBrush(brushColor_);
    switch (tool_) {
    case Select:
        dashed_ = true;
        usePen(penColor_, 1);
        // In not-xor mode a white brush leaves pixels unchanged, so the inside of the frame keeps
        // the drawing. The fixed width of 1 makes the frame the same at any chosen pen width.
        p.setBrush(Qt::white);
        p.drawRect(outline(S_, E_));
        dashed_ = false;
        brushColor_ = ColorBox4->selected();
        selection_ = true;
        break;
    case Line:
    case Polygon:
        p.drawLine(S_, E_);
        break;
    case Rectangle:
        p.drawRect(outline(S_, E_));
        break;
    case Circular:
        p.drawEllipse(outline(S_, E_));
        break;
    case Round:
        // Each corner radius is a quarter of its side: a shape 80 wide and 40 high gets radii of
        // 20 and 10. The first halving is in whole numbers, so a side of 5 gives 1.
        p.drawRoundedRect(outline(S_, E_), std::abs((S_.x() - E_.x()) / 2) / 2.0, std::abs((S_.y() - E_.y()) / 2) / 2.0,
                          Qt::AbsoluteSize);
        break;
    case Pen:
        p.drawLine(S_, E_);
        // The end becomes the start of the next segment, which joins the moves into one stroke;
        // the eraser does the same.
        S_ = E_;
        break;
    case SprayGun: {
        const int w = penWidth_;
        usePen(penColor_, 1);
        QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
        // Width 1 gives 32 dots with offsets of 0 to 10 pixels right of and below S_, so a larger
        // width means more dots over a larger square.
        for (int i = 0; i < w + 31; ++i) {
            E_ = S_ + QPoint(random.bounded(w + 10), random.bounded(w + 10));
            p.drawPoint(E_);
        }
        break;
    }
    case PaintBucket:
        // A fill paints over whatever the pen's raster operation is.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(span(S_, E_), ColorBox1->selected());
        brushColor_ = ColorBox4->selected();
        // The fill has painted over the frame's pixels, so there is nothing left to remove;
        // another not-xor pass would mark the picture.
        selection_ = false;
        break;
    case Eraser:
        // Erasing is painting a line in the ColorBox2 colour at the chosen width.
        usePen(ColorBox2->selected(), penWidth_);
        p.drawLine(S_, E_);
        S_ = E_;
        break;
    default:
        break;
    }
    p.end();
    drawImg->update();
}
