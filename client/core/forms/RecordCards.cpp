/*
 * Prints the rows of a dataset as a run of cards, laid out as a CardDescriptor says. The two forms
 * at the end only supply a descriptor and a query of DataM. CardReport::paint does the drawing,
 * and writePdf and Preview hand it on as a callback, so preview and PDF share one layout. One
 * height, y, runs down the page throughout paint. The caller has to open the query first, as paint
 * only reads it.
 */
#include "client/core/forms/RecordCards.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/core/forms/ReportPrinting.h"
#include "platform/db/Query.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace records_ui {

namespace {

// Band heights and gaps, in points.
constexpr qreal TitleHeight = 28;
constexpr qreal HeadingHeight = 20;
constexpr qreal FieldsHeight = 16;
constexpr qreal CardGap = 12;

}  // namespace

// Keeps the dataset by reference, so the query must outlive the form. The form itself stays
// hidden; what the user sees is the preview.
CardReport::CardReport(CardDescriptor descriptor, db::Query &dataSet, QWidget *parent)
    : QWidget(parent), descriptor_(std::move(descriptor)), dataSet_(dataSet)
{
    setObjectName(descriptor_.name);
    setWindowTitle(descriptor_.title);
    setWindowFlag(Qt::Window);
    hide();
}

void CardReport::paint(QPagedPaintDevice *printer)
{
    QPainter p;
    QSizeF page;
    // beginReport maps the painter to points, so the band heights and the pixel sizes of
    // reportFont keep their proportion at whatever resolution the device has.
    if (!beginReport(p, printer, page))
        return;
    const qreal width = page.width();
    const qreal height = page.height();

    qreal y = 0;
    // Asked before a piece is drawn, with its height. On a page 700 points high, a 16 point line
    // at y 690 would end at 706, so it moves to the next page. At y 0 no page is turned: a piece
    // taller than a page would only leave a blank one behind.
    auto room = [&](qreal needed) {
        if (y + needed <= height || y == 0)
            return;
        printer->newPage();
        y = 0;
    };

    if (descriptor_.titleBand) {
        p.setFont(reportFont(16, true));
        p.drawText(QRectF(0, y, width, TitleHeight), Qt::AlignCenter, descriptor_.title);
        y += TitleHeight;
    }

    // A text as the user wrote it (plain text, never markup), wrapped into `left` .. the right
    // edge, line by line so that a page ends between lines.
    auto drawWrapped = [&](const QString &text, qreal left) {
        QTextDocument document;
        document.setDefaultFont(reportFont(9));
        document.setDocumentMargin(0);
        document.setPlainText(text);
        document.setTextWidth(width - left);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QTextLayout *layout = block.layout();
            // A block's layout draws its lines at its own place in the document, so the painter
            // is only moved to put the line's top at y.
            const qreal top = document.documentLayout()->blockBoundingRect(block).top();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                room(line.height());
                p.save();
                // With a block at 24, its line at 12 and y at 100, the shift is 64 and the line
                // lands at 36 + 64 = 100. The clip is that line's strip, since the layout holds
                // the whole block.
                p.translate(left, y - (top + line.y()));
                layout->draw(&p, QPointF(), {}, QRectF(0, top + line.y(), width - left, line.height()));
                p.restore();
                y += line.height();
            }
        }
    };

    if (!dataSet_.Active()) {
        p.end();
        return;
    }
    // The pairs line by line: a pair marked `newLine` begins one, and so does every
    // `fieldsPerLine`-th pair of a line.
    QList<QList<const CardField *>> lines;
    // With fieldsPerLine 2, five pairs fall into lines of 2, 2 and 1; newLine on the fourth makes
    // them 2, 1 and 2. The pointers lead into descriptor_.fields, so that list must not change
    // while painting.
    for (const CardField &f : descriptor_.fields) {
        if (lines.isEmpty() || f.newLine
            || (descriptor_.fieldsPerLine > 0 && lines.last().size() >= descriptor_.fieldsPerLine))
            lines.append(QList<const CardField *>());
        lines.last().append(&f);
    }
    for (int row = 0; row < dataSet_.RecordCount(); ++row) {
        auto value = [&](const QString &field) {
            return field.isEmpty() ? QString()
                                   : db::Query::displayText(dataSet_.valueAt(row, dataSet_.fieldIndex(field)));
        };
        // Keeps the heading and the first line of pairs on one page by asking for 20 + 16 = 36
        // points at once. Later lines ask for themselves.
        room(HeadingHeight + FieldsHeight);
        if (!descriptor_.heading.isEmpty()) {
            p.setFont(reportFont(12, true));
            p.drawText(QRectF(0, y, width, HeadingHeight), Qt::AlignCenter, value(descriptor_.heading));
            y += HeadingHeight;
        }
        // The pairs line by line, sharing their line evenly, each value right after its caption.
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const auto &line = lines[l];
            if (l > 0) {
                y += FieldsHeight;
                room(FieldsHeight);
            }
            const int fieldCount = int(line.size());
            for (int i = 0; i < fieldCount; ++i) {
                const CardField &f = *line[i];
                const qreal left = width * i / std::max(1, fieldCount);
                p.setFont(reportFont(9, true));
                const qreal captionWidth = QFontMetricsF(p.font()).horizontalAdvance(f.caption) + 4;
                p.drawText(QRectF(left, y, captionWidth, FieldsHeight), Qt::AlignLeft | Qt::AlignVCenter, f.caption);
                p.setFont(reportFont(9));
                QString shown = value(f.field);
                if (!shown.isEmpty())
                    shown += f.unit;
                // On a width of 500 with two pairs, a caption of 60 leaves 250 - 60 - 4 = 186 for
                // the value. A longer one ends in an ellipsis, so that it does not run into the
                // next pair.
                const QRectF box(left + captionWidth, y, width / std::max(1, fieldCount) - captionWidth - 4,
                                 FieldsHeight);
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(p.font()).elidedText(shown, Qt::ElideRight, box.width()));
            }
        }
        y += FieldsHeight + 2;
        p.drawLine(QPointF(0, y), QPointF(width, y));
        y += 4;

        for (const CardField &f : descriptor_.lines) {
            room(FieldsHeight);
            p.setFont(reportFont(9, true));
            const qreal captionWidth = QFontMetricsF(p.font()).horizontalAdvance(f.caption) + 4;
            p.drawText(QRectF(0, y, captionWidth, FieldsHeight), Qt::AlignLeft | Qt::AlignVCenter, f.caption);
            const qreal top = y;
            y += (FieldsHeight - QFontMetricsF(reportFont(9)).height()) / 2;
            drawWrapped(value(f.field), captionWidth);
            y = std::max(y, top + FieldsHeight);
        }
        if (!descriptor_.lines.isEmpty()) {
            y += 2;
            p.drawLine(QPointF(0, y), QPointF(width, y));
            y += 4;
        }
        if (!descriptor_.text.isEmpty())
            drawWrapped(value(descriptor_.text), 0);
        y += CardGap;
    }
    p.end();
}

bool CardReport::writePdf(const QString &fileName)
{
    return WriteReportPdf(fileName, descriptor_.title, [this](QPagedPaintDevice *printer) { paint(printer); });
}

void CardReport::Preview()
{
    ShowReportPreview(parentWidget(), descriptor_.name + QStringLiteral("Preview"), descriptor_.title,
                      [this](QPagedPaintDevice *printer) { paint(printer); });
}

}  // namespace records_ui

// Takes its query from DataM while being built, so the data module must exist before the form is
// first asked for.
TworkplanPrintFrm::TworkplanPrintFrm(QWidget *parent)
    : CardReport({QStringLiteral("workplanPrintFrm"),
                  QStringLiteral("Print Work Plan"),
                  QStringLiteral("planname"),
                  {{QStringLiteral("Make Date:"), QStringLiteral("fromdate")},
                   {QStringLiteral("Realize Date"), QStringLiteral("todate")},
                   {QStringLiteral("Author"), QStringLiteral("name")}},
                  QStringLiteral("content")},
                 DataM->TPlanQuery, parent)
{
}

TfrmWorkDiaryPrint::TfrmWorkDiaryPrint(QWidget *parent)
    : CardReport({QStringLiteral("frmWorkDiaryPrint"),
                  QStringLiteral("Print Work Log"),
                  {},
                  {{QStringLiteral("Date:"), QStringLiteral("date")},
                   {QStringLiteral("Department:"), QStringLiteral("department")},
                   {QStringLiteral("Name:"), QStringLiteral("name")}},
                  QStringLiteral("content")},
                 DataM->TDiaryQuery, parent)
{
}

TworkplanPrintFrm *workplanPrintFrm()
{
    static QPointer<TworkplanPrintFrm> form;
    // The main window owns the form; once it deletes it, QPointer reads null and the next call
    // makes a new form instead of returning a dangling pointer.
    if (!form)
        form = new TworkplanPrintFrm(mainFrm);
    return form;
}

TfrmWorkDiaryPrint *frmWorkDiaryPrint()
{
    static QPointer<TfrmWorkDiaryPrint> form;
    if (!form)
        form = new TfrmWorkDiaryPrint(mainFrm);
    return form;
}
