#include "platform/ui/LazyIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace ui {

namespace {

// What the copies of one engine share: the maker until it has run, then the icon it made.
struct Pending {
    std::function<QIcon()> make;
    QIcon icon;

    QIcon &made()
    {
        if (make) {
            icon = make();
            make = nullptr;
        }
        return icon;
    }
};

class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        pending_->made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return pending_->made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return pending_->made().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return pending_->made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return pending_->made().availableSizes(mode, state);
    }
    // A picture added goes to this copy only: it takes the made icon as its own first.
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        own().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        own().addFile(fileName, size, mode, state);
    }
    QString iconName() override { return pending_->made().name(); }
    // Not made yet counts as an icon: asking whether there is one must not make it.
    bool isNull() override { return !pending_->make && pending_->icon.isNull(); }
    QString key() const override { return QStringLiteral("LazyIconEngine"); }
    QIconEngine *clone() const override { return new LazyIconEngine(pending_); }

private:
    QIcon &own()
    {
        if (pending_.use_count() > 1)
            pending_ = std::make_shared<Pending>(Pending{nullptr, pending_->made()});
        return pending_->made();
    }

    std::shared_ptr<Pending> pending_;
};

}  // namespace

QIcon LazyIcon(std::function<QIcon()> make)
{
    return QIcon(new LazyIconEngine(std::make_shared<Pending>(Pending{std::move(make), {}})));
}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The base style and the widget may be gone by the first drawing.
    return LazyIcon([style = QPointer<QStyle>(baseStyle()), standardIcon,
                     widget = QPointer<QWidget>(const_cast<QWidget *>(widget))] {
        QStyle *s = style ? style.data() : QApplication::style();
        return s->standardIcon(standardIcon, nullptr, widget.data());
    });
}

}  // namespace ui
