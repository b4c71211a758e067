#pragma once
// How the forms make their controls. Every control bears its name in the system as objectName;
// a control without visible text (edits, lists, grids, look-up boxes) bears it as accessibleName
// too, so that tests and screen readers find it.

#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

template <class Control>
Control *namedControl(QWidget *parent, const char *name)
{
    auto *control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(QLatin1String(name));
    return control;
}

// A button found by its text. It is no dialog's automatic default: Enter presses nothing unless
// a form says so.
inline QPushButton *namedButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// Puts a page's content into its page panel of the main window, filling it within a small margin.
inline void fillPanel(QWidget *panel, QWidget *content)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
}
