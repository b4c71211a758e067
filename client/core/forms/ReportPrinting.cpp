#include "client/core/forms/ReportPrinting.h"

#include "platform/ui/FileDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

namespace records_ui {

QFont reportFont(qreal pixelSize, bool bold)
{
    // The reports carry Chinese names and words: the CJK font of the installation comes first.
    QFont font;
    font.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Sans Serif")});
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return font;
}

bool beginReport(QPainter &painter, QPrinter *printer, QSizeF &page)
{
    if (!painter.begin(printer))
        return false;
    // Everything is laid out in points on the printable area of the page.
    page = printer->pageLayout().paintRect(QPageLayout::Point).size();
    painter.setWindow(QRect(0, 0, qRound(page.width()), qRound(page.height())));
    return true;
}

bool WriteReportPdf(const QString &fileName, const QString &docName, const std::function<void(QPrinter *)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(docName);
    paint(&printer);
    return printer.printerState() != QPrinter::Error;
}

void ShowReportPreview(QWidget *parent, const QString &objectName, const QString &caption,
                       const std::function<void(QPrinter *)> &paint)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(caption);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(objectName);
    preview.setWindowTitle(caption);
    if (const QScreen *screen = preview.screen())
        preview.resize(screen->availableGeometry().size() * 0.8);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    // Beside the printer, the report can go to a PDF file.
    if (auto *tools = preview.findChild<QToolBar *>()) {
        QAction *pdf = tools->addAction(QStringLiteral("Save as PDF"));
        pdf->setObjectName(QStringLiteral("SaveAsPdf"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&preview, &paint, caption] {
            QString fileName =
                ui::getSaveFileName(&preview, QStringLiteral("Save as PDF"), {}, QStringLiteral("PDF (*.pdf)"));
            if (fileName.isEmpty())
                return;
            if (QFileInfo(fileName).suffix().isEmpty())
                fileName += QStringLiteral(".pdf");
            WriteReportPdf(fileName, caption, paint);
        });
    }
    preview.exec();
}

}  // namespace records_ui
