/*
 * Lays out a report page by page: title, column headers, the rows of a query and a block of
 * figures. PrintStatistics drives the path: it fetches or makes the report, hands it the page's
 * query, computes the figures and title, then opens the preview. Preview and PDF both draw through
 * Report::paint, so they share one layout. The query is held as a plain pointer and must be alive
 * whenever paint runs.
 */
#include "client/records/forms/TfrmPrints.h"

#include "client/core/forms/TmainFrm.h"
#include "platform/db/Query.h"
#include "platform/ui/FileDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolBar>

namespace records_ui {

namespace {

// Band heights and gaps, in points.
constexpr qreal TitleHeight = 28;
constexpr qreal TitleGap = 10;
constexpr qreal HeaderHeight = 18;
constexpr qreal RowHeight = 15;
constexpr qreal SummaryHeight = 17;
constexpr qreal CellPadding = 2;

QString cellText(const db::Query &dataSet, int row, const ReportColumn &column)
{
    const QVariant value = dataSet.valueAt(row, dataSet.fieldIndex(column.field));
    // A null skips the mask, so an empty field is not printed as a formatted zero. Text that does
    // not convert to a number also falls through to the plain display text.
    if (!column.mask.isEmpty() && !value.isNull()) {
        bool number = false;
        const double d = value.toDouble(&number);
        if (number)
            return FormatFloat(column.mask, d);
    }
    return db::Query::displayText(value);
}

}  // namespace

Report::Report(const ReportDescriptor &descriptor, QObject *parent)
    : QObject(parent), descriptor_(descriptor), title_(descriptor.title)
{
    setObjectName(descriptor.name);
    // One empty text per summary, so indexes match the descriptor's summaries and a figure not
    // computed yet prints as blank.
    figures_.resize(descriptor.summaries.size());
}

QString Report::figure(const QString &caption) const
{
    for (qsizetype i = 0; i < descriptor_.summaries.size(); ++i) {
        if (descriptor_.summaries[i].caption == caption)
            return figures_.value(i);
    }
    return {};
}

QString Report::previewCaption()
{
    return QStringLiteral("打印");
}

void Report::paint(QPagedPaintDevice *printer)
{
    QPainter p;
    QSizeF page;
    if (!beginReport(p, printer, page))
        return;
    const qreal width = page.width();
    const qreal height = page.height();

    // Column widths are relative weights. With weights 3, 3 and 2 on a 400 point page the left
    // edges are 0, 150 and 300.
    int weights = 0;
    for (const ReportColumn &column : descriptor_.columns)
        weights += column.width;
    QList<qreal> left;
    qreal x = 0;
    for (const ReportColumn &column : descriptor_.columns) {
        left << x;
        x += weights > 0 ? width * column.width / weights : 0;
    }
    // The page width closes the list as an extra edge, because cell() reads left[column + 1] for
    // the last column too.
    left << width;

    qreal y = 0;
    auto cell = [&](int column, qreal top, qreal h, const QString &text) {
        const QRectF box(left[column] + CellPadding, top, left[column + 1] - left[column] - 2 * CellPadding, h);
        const QString shown = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, box.width());
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    };
    auto header = [&] {
        p.setFont(reportFont(9, true));
        for (int c = 0; c < descriptor_.columns.size(); ++c)
            cell(c, y, HeaderHeight, descriptor_.columns[c].header);
        y += HeaderHeight;
        p.drawLine(QPointF(0, y), QPointF(width, y));
        y += 2;
    };
    // Starts a new page when the needed height no longer fits. It must run before anything is
    // drawn at y, since it may reset y to the top.
    auto room = [&](qreal needed, bool withHeader) {
        if (y + needed <= height)
            return;
        printer->newPage();
        y = 0;
        if (withHeader)
            header();
    };

    p.setFont(reportFont(16, true));
    p.drawText(QRectF(0, y, width, TitleHeight), Qt::AlignCenter, title_);
    y += TitleHeight + TitleGap;
    header();

    p.setFont(reportFont(9));
    if (dataSet_ && dataSet_->Active()) {
        for (int row = 0; row < dataSet_->RecordCount(); ++row) {
            room(RowHeight, true);
            // Set again for each row, because a page break in room() redraws the header and leaves
            // its bold font active.
            p.setFont(reportFont(9));
            for (int c = 0; c < descriptor_.columns.size(); ++c)
                cell(c, y, RowHeight, cellText(*dataSet_, row, descriptor_.columns[c]));
            y += RowHeight;
        }
    }

    if (!descriptor_.summaries.isEmpty()) {
        // Asks for two summary lines, 34 points, so the rule and the first figure (6 + 17 = 23)
        // stay on the same page. Later figures may break to a new page, without column headers.
        room(SummaryHeight * 2, false);
        p.drawLine(QPointF(0, y + 2), QPointF(width, y + 2));
        y += 6;
        for (qsizetype i = 0; i < descriptor_.summaries.size(); ++i) {
            room(SummaryHeight, false);
            p.setFont(reportFont(10, true));
            const QRectF captionBox(0, y, width / 4, SummaryHeight);
            p.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter, descriptor_.summaries[i].caption);
            p.setFont(reportFont(10));
            p.drawText(QRectF(width / 4, y, width * 3 / 4, SummaryHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       figures_.value(i));
            y += SummaryHeight;
        }
    }
    p.end();
}

bool Report::writePdf(const QString &fileName)
{
    return WriteReportPdf(fileName, previewCaption(), [this](QPagedPaintDevice *printer) { paint(printer); });
}

void Report::Preview(QWidget *parent)
{
    ShowReportPreview(parent, descriptor_.name + QStringLiteral("Preview"), previewCaption(),
                      [this](QPagedPaintDevice *printer) { paint(printer); });
}

TfrmPrints::TfrmPrints(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPrints"));
    setWindowTitle(Report::previewCaption());
    // Makes the form a separate window although it has a parent; without the flag it would be
    // embedded in the main window.
    setWindowFlag(Qt::Window);
    hide();
}

Report &TfrmPrints::report(const ReportDescriptor &descriptor)
{
    // The object name is the key. A report that already exists keeps its first descriptor, so two
    // different layouts on one form need different names.
    if (Report *existing = findReport(descriptor.name))
        return *existing;
    return *new Report(descriptor, this);
}

Report *TfrmPrints::findReport(const QString &name) const
{
    return findChild<Report *>(name, Qt::FindDirectChildrenOnly);
}

Report &TfrmPrints::PrintStatistics(const ReportDescriptor &descriptor, db::Query &pageQuery,
                                    const std::optional<DateRange> &range, QWidget *parent)
{
    Report &r = report(descriptor);
    r.setDataSet(&pageQuery);
    // Figures and title must be in place before Preview, which draws from them. A fixed title is
    // left as the descriptor gave it.
    ComputeSummaries(descriptor, pageQuery.connection(), pageQuery.SQL(), pageQuery, r.figures());
    if (!descriptor.fixedTitle)
        r.setTitle(ReportTitle(descriptor, range));
    r.Preview(parent);
    return r;
}

TfrmPrints *frmPrints()
{
    // QPointer turns null when the main window deletes its child, so the pointer never dangles.
    static QPointer<TfrmPrints> form;
    if (!form)
        form = new TfrmPrints(mainFrm);
    return form;
}

}  // namespace records_ui
