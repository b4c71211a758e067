/*
 * Keeps the one shared DeskPages object, created at the first call.
 */
#include "client/desk/forms/PersonalPages.h"

namespace desk_ui {

DeskPages &deskPages()
{
    static DeskPages pages;
    return pages;
}

}  // namespace desk_ui
