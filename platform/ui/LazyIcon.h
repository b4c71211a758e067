#pragma once
// Icons whose pictures are made the first time they are drawn or measured, not when they are
// made: a window hands out many icons at its creation (each standard icon of the style reads
// files and looks through the icon theme) and pays for them only when they are seen.

#include <QIcon>
#include <QProxyStyle>

#include <functional>

namespace ui {

// The icon `make` returns, made at its first use; copies share the one made.
QIcon LazyIcon(std::function<QIcon()> make);

// A style whose standard icons are read when first drawn or measured instead of when asked for:
// asking (a button's icon made with its window) costs nothing, and the icons of buttons nobody
// shows are never read. Everything else is the base style's.
class LazyIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // With an option the icon may depend on it: read then, as the base style does.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

}  // namespace ui
