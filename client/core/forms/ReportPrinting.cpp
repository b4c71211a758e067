#include "client/core/forms/ReportPrinting.h"

#include "client/core/ProgramModule.h"
#include "client/core/forms/PrintPreview.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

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

bool beginReport(QPainter &painter, QPagedPaintDevice *device, QSizeF &page)
{
    if (!painter.begin(device))
        return false;
    // Everything is laid out in points on the printable area of the page.
    page = device->pageLayout().paintRect(QPageLayout::Point).size();
    painter.setWindow(QRect(0, 0, qRound(page.width()), qRound(page.height())));
    return true;
}

bool WriteReportPdf(const QString &fileName, const QString &docName, const std::function<void(QPagedPaintDevice *)> &paint)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    {
        // As a high-resolution printer writes it: 1200 dots per inch on A4.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(docName);
        paint(&writer);
    }
    // A file the disk could not take whole is no report, and is not left behind.
    bool written = file.flush() && file.error() == QFileDevice::NoError && file.size() > 0;
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (!written && file.exists() && QFileInfo(file).isFile())
        file.remove();
    return written;
}

void ShowReportPreview(QWidget *parent, const QString &objectName, const QString &caption,
                       const std::function<void(QPagedPaintDevice *)> &paint)
{
    auto *preview = qobject_cast<PrintPreview *>(ProgramModule(QStringLiteral("libvelbo_print.so")));
    if (!preview) {
        ui::message(parent,
                    QStringLiteral("The print preview cannot be opened: this installation lacks its print module."),
                    caption, ui::Icon::Warning);
        return;
    }
    preview->show(parent, objectName, caption, paint, [&paint, caption](QWidget *dialog) {
        QString fileName = ui::getSaveFileName(dialog, QStringLiteral("Save as PDF"), {}, QStringLiteral("PDF (*.pdf)"));
        if (fileName.isEmpty())
            return;
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".pdf");
        if (!WriteReportPdf(fileName, caption, paint))
            ui::message(dialog, QStringLiteral("The PDF file could not be written: ") + fileName, caption,
                        ui::Icon::Warning);
    });
}

}  // namespace records_ui
