#pragma once
// The memo page (Panel2, "Memo"): the personal page pattern over workMemo, with its filter by
// title and date, its print form and the reading buttons.

#include "client/desk/forms/PersonalPage.h"

class QLineEdit;

namespace desk_ui {

class MemoPage : public QObject {
    Q_OBJECT
public:
    explicit MemoPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    QLineEdit *Edit21 = nullptr;
    TickedPicker dt21;

    void Image4Click();
    void Button22Click();
    void Button23Click();
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void Button98Click();
};

}  // namespace desk_ui
