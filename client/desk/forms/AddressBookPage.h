#pragma once
// The address book page (Panel4, "Address Book"): the personal page pattern over linkman, with its
// filter by name, address, company and kind, and its print form.

#include "client/desk/forms/PersonalPage.h"

class QComboBox;
class QLineEdit;

namespace desk_ui {

class AddressBookPage : public QObject {
    Q_OBJECT
public:
    explicit AddressBookPage(TmainFrm &frame);
    PersonalPage *page = nullptr;
    QLineEdit *Edit41 = nullptr;  // "Name"
    QLineEdit *Edit42 = nullptr;  // "Address"
    QLineEdit *Edit43 = nullptr;  // "Company"
    QComboBox *ComboBox4 = nullptr;

    void Image6Click();
    void Button36Click();
    void Button37Click();
    void Button38Click();
    void Button39Click();
    void Button40Click();
    void Button100Click();
};

}  // namespace desk_ui
