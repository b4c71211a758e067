#pragma once
// The print forms of work plans and work logs: one card per row of the page query, each a detail
// band (an optional heading centred across the page, then caption and value pairs on one line)
// and a sub-detail band with the row's long text. Shown in the print preview, from which the
// user prints or writes a PDF file. Each form is created on first use and kept until exit.

#include <QList>
#include <QString>
#include <QWidget>

class QPagedPaintDevice;

namespace db {
class Query;
}

namespace records_ui {

struct CardField {
    QString caption;    // "Make Date:"
    QString field;      // "fromdate"; empty: the caption alone (a group's heading)
    QString unit = {};  // written after a value that is not empty ("cm")
    // The pair begins a new line of the card; the pairs of one line share it evenly.
    bool newLine = false;
};

struct CardDescriptor {
    QString name;     // the form's objectName
    QString title;    // the report title, also the caption of the form and of the preview
    QString heading;  // the field centred above each card; empty for none
    QList<CardField> fields;
    QString text;  // the field of the sub-detail band; empty for none
    // Caption and value pairs on one line each this many; 0: all of them on one line.
    int fieldsPerLine = 0;
    // Pairs below the line of `fields`, each on a line of its own with its value wrapped.
    QList<CardField> lines = {};
    // The report title printed above the cards; false: it names the preview only.
    bool titleBand = true;
};

class CardReport : public QWidget {
    Q_OBJECT
public:
    CardReport(CardDescriptor descriptor, db::Query &dataSet, QWidget *parent);

    const CardDescriptor &descriptor() const { return descriptor_; }
    // Every card of the data set's rows onto a printer (the preview's, a real one or a PDF file).
    void paint(QPagedPaintDevice *printer);
    bool writePdf(const QString &fileName);
    // The preview, modal.
    void Preview();

private:
    CardDescriptor descriptor_;
    db::Query &dataSet_;
};

}  // namespace records_ui

// "Print Work Plan" over DataM.TPlanQuery.
class TworkplanPrintFrm : public records_ui::CardReport {
    Q_OBJECT
public:
    explicit TworkplanPrintFrm(QWidget *parent);
};

// "Print Work Log" over DataM.TDiaryQuery.
class TfrmWorkDiaryPrint : public records_ui::CardReport {
    Q_OBJECT
public:
    explicit TfrmWorkDiaryPrint(QWidget *parent);
};

// The forms of the process, made on first use as children of the main window.
TworkplanPrintFrm *workplanPrintFrm();
TfrmWorkDiaryPrint *frmWorkDiaryPrint();
