#pragma once
// The report form of the record pages ("打印"): one report per record type, each a title band,
// a column header band, a detail band over the page query's rows and a summary band with the
// page's counts and sums. A report is shown in a print preview, from which the user prints or
// writes it to a PDF file. The form is created on first use and kept for the whole run.

#include "client/core/forms/ReportPrinting.h"
#include "client/records/forms/StatisticsReport.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>

class QFont;
class QPainter;
class QSizeF;
class QPagedPaintDevice;

namespace db {
class Query;
}

namespace records_ui {

// One report of the form (RepLeave, ...): the label texts and the dataset it prints.
class Report : public QObject {
    Q_OBJECT
public:
    Report(const ReportDescriptor &descriptor, QObject *parent);

    const ReportDescriptor &descriptor() const { return descriptor_; }
    // The title label and the summary labels, in the order of the descriptor's summaries.
    QString title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }
    QStringList &figures() { return figures_; }
    QString figure(const QString &caption) const;
    // The dataset the detail band prints (the page query).
    void setDataSet(db::Query *dataSet) { dataSet_ = dataSet; }

    // Every page of the report onto a printer (the preview's, a real one or a PDF file).
    void paint(QPagedPaintDevice *printer);
    bool writePdf(const QString &fileName);
    // The preview, modal; printing and saving as PDF are done from there.
    void Preview(QWidget *parent);

    // Title of the preview window and of printed documents.
    static QString previewCaption();

private:
    ReportDescriptor descriptor_;
    QString title_;
    QStringList figures_;
    db::Query *dataSet_ = nullptr;
};

class TfrmPrints : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrints(QWidget *parent = nullptr);

    // The report of a descriptor, made the first time it is asked for.
    Report &report(const ReportDescriptor &descriptor);
    Report *findReport(const QString &name) const;

    // The statistics report over a page: counts and sums over the page query's current
    // statement with its values, the title, then the preview. Figures whose statement fails keep
    // their last texts; the preview is shown anyway.
    Report &PrintStatistics(const ReportDescriptor &descriptor, db::Query &pageQuery,
                            const std::optional<DateRange> &range, QWidget *parent);
};

// The one report form, created on first use as a child of the main window and kept.
TfrmPrints *frmPrints();

}  // namespace records_ui
