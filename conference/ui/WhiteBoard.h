#pragma once
// "White Board": a drawing shared with the colleague of the current session. Pen strokes in a
// few colours and widths, text placed with a click, and "Clear"; each stroke goes to the other
// side as it is drawn, as the applet's own messages. The window opens on the other side when it
// opens here; closing it on one side leaves the other open.

#include <QDialog>
#include <QImage>

#include <functional>

class QLineEdit;

class CWhiteBoardCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 480;
    static constexpr int Height = 360;
    explicit CWhiteBoardCanvas(QWidget *parent = nullptr);

    void drawLine(const QColor &colour, int width, QPoint from, QPoint to);
    void drawText(const QColor &colour, QPoint at, const QString &text);
    void clear();
    const QImage &picture() const { return picture_; }

signals:
    void pressed(QPoint at);
    void dragged(QPoint from, QPoint to);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage picture_;
    bool drawing_ = false;
    QPoint last_;
};

class CWhiteBoardDlg : public QDialog {
    Q_OBJECT
public:
    // `send` carries one line of the drawing to the colleague.
    CWhiteBoardDlg(const QString &peerUri, std::function<void(const QString &)> send, QWidget *parent = nullptr);

    const QString &peerUri() const { return peerUri_; }
    // A line that came from the colleague; what it cannot read is dropped.
    void apply(const QString &line);
    CWhiteBoardCanvas *canvas() const { return canvas_; }

private:
    void onPressed(QPoint at);
    void onDragged(QPoint from, QPoint to);

    QString peerUri_;
    std::function<void(const QString &)> send_;
    CWhiteBoardCanvas *canvas_;
    QLineEdit *text_;
    QColor colour_ = Qt::black;
    int width_ = 2;
    bool textTool_ = false;
};
