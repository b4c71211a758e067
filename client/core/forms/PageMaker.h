#pragma once
// A page object's widget-making as a maker of its page panel (TmainFrm::addPageMaker): the
// object's build runs once, at the panel's first showing or when the page is asked for, and not
// at all once the object is gone.

#include "client/core/forms/TmainFrm.h"

#include <QPointer>

template <class Page>
void addPageMakerOf(TmainFrm &frame, const QString &pageName, Page *page, void (Page::*build)())
{
    frame.addPageMaker(pageName, [made = QPointer<Page>(page), build] {
        if (made)
            (made.data()->*build)();
    });
}
