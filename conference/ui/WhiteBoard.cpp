/*
 * Turns mouse input on a fixed-size canvas into drawing on both sides of a session. The canvas
 * only reports presses and drags as signals; the dialog decides from its chosen tool, colour and
 * width what they mean, draws the result on its own picture and hands the same step to send_ as
 * one line of text. Lines from the other side enter through apply(), which draws on that picture
 * directly and sends nothing, so a step is never echoed back. What was drawn lives in the canvas's
 * image, and painting merely copies it to the screen.
 */
#include "conference/ui/WhiteBoard.h"

#include "conference/rtc/SipText.h"

#include <QButtonGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The most a line may carry: one text of the box's length and its fields.
constexpr int TextLimit = WhiteBoardMessage::TextLimit;
constexpr int WidthMax = 20;
// Positions are sent as plain canvas pixels, so the widget and the message format must agree on
// the size; changing one alone stops the build.
static_assert(CWhiteBoardCanvas::Width == WhiteBoardMessage::CanvasWidth
              && CWhiteBoardCanvas::Height == WhiteBoardMessage::CanvasHeight);

// With a group the button stays down when chosen, and the group, exclusive by default, releases
// the one chosen before. A null group gives a plain push button.
QPushButton *toolButton(QWidget *parent, const QString &text, QButtonGroup *group)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(text);
    // Otherwise Enter in the dialog's text field could click one of these buttons.
    b->setAutoDefault(false);
    b->setCheckable(group != nullptr);
    if (group)
        group->addButton(b);
    return b;
}

}  // namespace

// --- CWhiteBoardCanvas ---------------------------------------------------------------------------

CWhiteBoardCanvas::CWhiteBoardCanvas(QWidget *parent) : QWidget(parent), picture_(Width, Height, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("Canvas"));
    setAccessibleName(objectName());
    setFixedSize(Width, Height);
    setCursor(Qt::CrossCursor);
    picture_.fill(Qt::white);
}

void CWhiteBoardCanvas::drawLine(const QColor &colour, int width, QPoint from, QPoint to)
{
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing);
    // The width may come from a received message, so it is forced into range: 0 draws as 1, 50 as
    // 20. Round caps hide the joints between the short segments of a stroke.
    p.setPen(QPen(colour, std::clamp(width, 1, WidthMax), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    update();
}

// `at` is the left end of the text's baseline, so the letters stand above the clicked point.
void CWhiteBoardCanvas::drawText(const QColor &colour, QPoint at, const QString &text)
{
    QPainter p(&picture_);
    p.setPen(colour);
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.drawText(at, text);
    update();
}

void CWhiteBoardCanvas::clear()
{
    picture_.fill(Qt::white);
    update();
}

void CWhiteBoardCanvas::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, picture_);
}

void CWhiteBoardCanvas::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    drawing_ = true;
    last_ = e->position().toPoint();
    emit pressed(last_);
}

// Each move reports the piece since the last position: a press at (10,10) and moves to (14,12) and
// (20,15) give (10,10)-(14,12), then (14,12)-(20,15).
void CWhiteBoardCanvas::mouseMoveEvent(QMouseEvent *e)
{
    if (!drawing_)
        return;
    const QPoint at = e->position().toPoint();
    emit dragged(last_, at);
    last_ = at;
}

void CWhiteBoardCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (drawing_ && e->button() == Qt::LeftButton) {
        const QPoint at = e->position().toPoint();
        // Adds the last piece only if the pointer moved since the last report; a press and release
        // on one spot therefore leaves no pen mark.
        if (at != last_)
            emit dragged(last_, at);
        drawing_ = false;
    }
}

// --- CWhiteBoardDlg ------------------------------------------------------------------------------

CWhiteBoardDlg::CWhiteBoardDlg(const QString &peerUri, std::function<void(const QString &)> send, QWidget *parent)
    : QDialog(parent), peerUri_(peerUri), send_(std::move(send))
{
    setObjectName(QStringLiteral("CWhiteBoardDlg"));
    setWindowTitle(QStringLiteral("White Board"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    // Closing destroys the dialog, so a pointer kept to it elsewhere does not outlive the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    auto *toolGroup = new QButtonGroup(this);
    auto *colourGroup = new QButtonGroup(this);
    auto *widthGroup = new QButtonGroup(this);
    QPushButton *pen = toolButton(this, QStringLiteral("Pen"), toolGroup);
    QPushButton *text = toolButton(this, QStringLiteral("Text"), toolGroup);
    pen->setChecked(true);
    connect(pen, &QPushButton::clicked, this, [this] { textTool_ = false; });
    connect(text, &QPushButton::clicked, this, [this] { textTool_ = true; });
    tools->addWidget(pen);
    tools->addWidget(text);
    const struct {
        const char *name;
        QColor colour;
    } colours[] = {{"Black", Qt::black}, {"Red", Qt::red}, {"Blue", Qt::blue}, {"Green", QColor(0, 128, 0)}};
    for (const auto &c : colours) {
        QPushButton *b = toolButton(this, QString::fromLatin1(c.name), colourGroup);
        // setChecked() does not emit clicked, so the button shown as chosen has to be matched to
        // the member's initial value here.
        b->setChecked(c.colour == colour_);
        connect(b, &QPushButton::clicked, this, [this, colour = c.colour] { colour_ = colour; });
        tools->addWidget(b);
    }
    const struct {
        const char *name;
        int width;
    } widths[] = {{"Thin", 2}, {"Thick", 6}};
    for (const auto &w : widths) {
        QPushButton *b = toolButton(this, QString::fromLatin1(w.name), widthGroup);
        b->setChecked(w.width == width_);
        connect(b, &QPushButton::clicked, this, [this, width = w.width] { width_ = width; });
        tools->addWidget(b);
    }
    tools->addStretch();
    QPushButton *clear = toolButton(this, QStringLiteral("Clear"), nullptr);
    tools->addWidget(clear);
    layout->addLayout(tools);

    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("WhiteBoardText"));
    text_->setAccessibleName(text_->objectName());
    text_->setMaxLength(TextLimit);
    text_->setPlaceholderText(QStringLiteral("Text to place with a click"));
    layout->addWidget(text_);

    canvas_ = new CWhiteBoardCanvas(this);
    layout->addWidget(canvas_);
    connect(canvas_, &CWhiteBoardCanvas::pressed, this, &CWhiteBoardDlg::onPressed);
    connect(canvas_, &CWhiteBoardCanvas::dragged, this, &CWhiteBoardDlg::onDragged);
    connect(clear, &QPushButton::clicked, this, [this] {
        canvas_->clear();
        send_(QStringLiteral("clear"));
    });
}

void CWhiteBoardDlg::onPressed(QPoint at)
{
    if (!textTool_ || text_->text().isEmpty())
        return;
    const QString text = text_->text().left(TextLimit);
    canvas_->drawText(colour_, at, text);
    // The typed text is filled in last, so a "%1" inside it is not taken for a placeholder. Black
    // "hi" at (30,40) goes out as "text;#000000;30;40;hi".
    send_(QStringLiteral("text;%1;%2;%3;%4").arg(colour_.name()).arg(at.x()).arg(at.y()).arg(text));
}

void CWhiteBoardDlg::onDragged(QPoint from, QPoint to)
{
    if (textTool_)
        return;
    canvas_->drawLine(colour_, width_, from, to);
    send_(QStringLiteral("line;%1;%2;%3;%4;%5;%6")
              .arg(colour_.name())
              .arg(width_)
              .arg(from.x())
              .arg(from.y())
              .arg(to.x())
              .arg(to.y()));
}

// Uses the colour and width carried by the message, leaving the tools chosen here untouched.
void CWhiteBoardDlg::apply(const QString &line)
{
    const std::optional<WhiteBoardMessage> m = ReadWhiteBoardMessage(line);
    if (!m)
        return;
    switch (m->kind) {
    case WhiteBoardMessage::Kind::Open:
        break;
    case WhiteBoardMessage::Kind::Clear:
        canvas_->clear();
        break;
    case WhiteBoardMessage::Kind::Line:
        canvas_->drawLine(m->colour, m->width, m->from, m->to);
        break;
    case WhiteBoardMessage::Kind::Text:
        // A text message keeps its position in `to`; `from` is not used for it.
        canvas_->drawText(m->colour, m->to, m->text);
        break;
    }
}
