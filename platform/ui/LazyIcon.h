#pragma once
// An icon whose pixmaps are made the first time it is drawn or measured, not when it is made: a
// window can hand out many icons at its creation (each standard icon of the style reads files
// and looks through the icon theme) and pay for them only when they are seen.

#include <QIcon>
#include <QStyle>

#include <functional>

namespace ui {

// The icon `make` returns, made at its first use; copies share the one made.
QIcon LazyIcon(std::function<QIcon()> make);
// The application style's standard icon, made at its first use.
QIcon LazyStandardIcon(QStyle::StandardPixmap pixmap);

}  // namespace ui
