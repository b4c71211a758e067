#pragma once
// The mood diary page (Panel3, "Mood diary"): the personal page pattern over diary, queried by a
// date range, with its print form and the reading buttons.

#include "client/desk/forms/PersonalPage.h"

namespace desk_ui {

class DiaryPage : public QObject {
    Q_OBJECT
public:
    explicit DiaryPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    TickedPicker dt31, dt32;

    void Image5Click();
    void Button29Click();
    void Button30Click();
    void Button31Click();
    void Button32Click();
    void Button33Click();
    void Button99Click();
};

}  // namespace desk_ui
