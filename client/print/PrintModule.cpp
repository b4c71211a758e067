/*
 * Shows a modal print preview whose pages the caller draws through a callback, and adds a button
 * that hands PDF saving to a second callback. Printer and dialog live only for the duration of the
 * call.
 */
#include "client/print/PrintModule.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

void PrintModule::show(QWidget *parent, const QString &objectName, const QString &caption,
                       const std::function<void(QPagedPaintDevice *)> &paint,
                       const std::function<void(QWidget *preview)> &saveAsPdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(caption);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(objectName);
    preview.setWindowTitle(caption);
    if (const QScreen *screen = preview.screen())
        preview.resize(screen->availableGeometry().size() * 0.8);
    // Runs whenever the preview needs its pages again, for example after a change of page setup,
    // so `paint` must be repeatable. Capturing the callbacks by reference holds because exec()
    // returns only after the dialog is closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter *target) { paint(target); });
    // Beside the printer, the report can go to a PDF file.
    if (auto *tools = preview.findChild<QToolBar *>()) {
        QAction *pdf = tools->addAction(QStringLiteral("Save as PDF"));
        pdf->setObjectName(QStringLiteral("SaveAsPdf"));
        QObject::connect(pdf, &QAction::triggered, &preview, [&preview, &saveAsPdf] { saveAsPdf(&preview); });
    }
    preview.exec();
}
