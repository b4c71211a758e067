#pragma once
// How the reports of the pages print: the font, the page in points, the PDF file and the print
// preview with "Save as PDF" beside the printer.

#include <QString>

#include <functional>

class QFont;
class QPainter;
class QPagedPaintDevice;
class QSizeF;
class QWidget;

namespace records_ui {

// The font of every report, in pixels of the report's point-sized page.
QFont reportFont(qreal pixelSize, bool bold = false);
// Begins painting a report onto a printer or a PDF file, in points on the page's printable area,
// whose size goes into `page`; false when the device cannot be painted on.
bool beginReport(QPainter &painter, QPagedPaintDevice *device, QSizeF &page);
// A report's pages into a PDF file (A4); false when the file could not be written.
bool WriteReportPdf(const QString &fileName, const QString &docName,
                    const std::function<void(QPagedPaintDevice *)> &paint);
// The print preview of a report, modal, with "Save as PDF" beside the printer (the print module's;
// a warning where the installation lacks it).
void ShowReportPreview(QWidget *parent, const QString &objectName, const QString &caption,
                       const std::function<void(QPagedPaintDevice *)> &paint);

}  // namespace records_ui
