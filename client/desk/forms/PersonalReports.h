#pragma once
// The print forms of the personal pages, over the rows their page's query holds when "Print" is
// pressed (filter and order included): one card per row. Each form is created on first use as a
// child of the main window and kept.

#include "client/core/forms/RecordCards.h"

class TplanPrintFrm : public records_ui::CardReport {
    Q_OBJECT
public:
    explicit TplanPrintFrm(QWidget *parent);
};

class TmemoPrintFrm : public records_ui::CardReport {
    Q_OBJECT
public:
    explicit TmemoPrintFrm(QWidget *parent);
};

class TdiaryPrintFrm : public records_ui::CardReport {
    Q_OBJECT
public:
    explicit TdiaryPrintFrm(QWidget *parent);
};

// "打印联系人": every field of each contact, closed by a line across the card.
class TlinkmanPrintFrm : public records_ui::CardReport {
    Q_OBJECT
public:
    explicit TlinkmanPrintFrm(QWidget *parent);
};

TplanPrintFrm *planPrintFrm();
TmemoPrintFrm *memoPrintFrm();
TdiaryPrintFrm *diaryPrintFrm();
TlinkmanPrintFrm *linkmanPrintFrm();
