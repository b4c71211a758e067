#pragma once
// A style whose standard icons are read when first drawn or measured instead of when asked for:
// asking (a button's icon made with its window) costs nothing, and the icons of buttons nobody
// shows are never read. Everything else is the base style's.

#include <QProxyStyle>

namespace ui {

class LazyIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // With an option the icon may depend on it: read then, as the base style does.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

}  // namespace ui
