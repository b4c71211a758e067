/*
 * Puts off reading standard icons by handing out a QIcon whose engine knows only the style, the
 * picture's number and the widget. The first call that needs pictures goes through icon(), which
 * asks the style once and keeps the result; later calls are passed on to that icon.
 */
#include "platform/ui/LazyIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// Stands for the base style's standard icon until something needs its pictures.
class LazyStandardIcon : public QIconEngine {
public:
    LazyStandardIcon(QStyle *style, QStyle::StandardPixmap which, const QWidget *widget)
        : style_(style), which_(which), widget_(const_cast<QWidget *>(widget))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        // The standard icon is read before the picture is added, so a later reading cannot
        // overwrite the addition.
        icon().addPixmap(pixmap, mode, state);
    }

    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    QString iconName() override { return icon().name(); }
    // The standard pictures are there; only reading them would tell otherwise.
    bool isNull() override { return read_ && icon_.isNull(); }
    QString key() const override { return QStringLiteral("LazyStandardIcon"); }
    // The copy takes over an icon already read; a copy of an unread one reads for itself later.
    QIconEngine *clone() const override { return new LazyStandardIcon(*this); }

private:
    QIcon &icon()
    {
        if (!read_) {
            // Set before the style is asked, so the style is asked at most once per engine.
            read_ = true;
            // The guarded pointers turn null when the style or the widget is deleted before the
            // first drawing; the application's style then steps in.
            QStyle *style = style_ ? style_.data() : QApplication::style();
            icon_ = style->standardIcon(which_, nullptr, widget_);
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<QWidget> widget_;
    bool read_ = false;
    QIcon icon_;
};

}  // namespace

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The QIcon takes ownership of the engine.
    return QIcon(new LazyStandardIcon(baseStyle(), standardIcon, widget));
}

}  // namespace ui
