#pragma once
// The system colours that the forms are drawn in (button face, button shadow, window, the active
// caption's gradient, ...), each mapped once to a fixed colour: those of the Windows XP default
// look, which the forms were made for. And the own colours of a control, which hold under every
// skin: a skin is an application style sheet, and a control's own style sheet comes before it.

#include <QColor>

class QLabel;
class QWidget;

namespace ui {

enum class SystemColour {
    BtnFace,                // face of buttons and panels
    BtnShadow,              // shadow edge of buttons
    Window,                 // ground of edits and lists
    WindowText,             // text on that ground
    GradientActiveCaption,  // the light end of an active window caption's gradient
    InactiveCaptionText,    // caption text of an inactive window
    SkyBlue,                // the named colour "sky blue" of the colour table
};

QColor systemColour(SystemColour colour);

// A control's own text colour (a label's, an edit's); the palette says it too, and labelColour
// reads a label's back.
void setTextColour(QWidget *widget, const QColor &colour);
void setLabelColour(QLabel *label, const QColor &colour);
QColor labelColour(const QLabel *label);

// A control's own ground, for that control alone (not its children).
void setOwnBackground(QWidget *widget, const QColor &colour);

}  // namespace ui
