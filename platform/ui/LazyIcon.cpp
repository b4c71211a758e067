#include "platform/ui/LazyIcon.h"

#include <QApplication>
#include <QIconEngine>

#include <memory>

namespace ui {

namespace {

// What the copies of one engine share: the maker until it has run, then the icon it made.
struct Pending {
    std::function<QIcon()> make;
    QIcon icon;

    const QIcon &made()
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
    QString iconName() override { return pending_->made().name(); }
    // Not made yet counts as an icon: asking whether there is one must not make it.
    bool isNull() override { return !pending_->make && pending_->icon.isNull(); }
    QString key() const override { return QStringLiteral("LazyIconEngine"); }
    QIconEngine *clone() const override { return new LazyIconEngine(pending_); }

private:
    std::shared_ptr<Pending> pending_;
};

}  // namespace

QIcon LazyIcon(std::function<QIcon()> make)
{
    return QIcon(new LazyIconEngine(std::make_shared<Pending>(Pending{std::move(make), {}})));
}

QIcon LazyStandardIcon(QStyle::StandardPixmap pixmap)
{
    return LazyIcon([pixmap] { return QApplication::style()->standardIcon(pixmap); });
}

}  // namespace ui
