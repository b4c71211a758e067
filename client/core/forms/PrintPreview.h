#pragma once
// What the reports ask of the print module (lib/libvelbo_print.so in the program folder): the
// print preview with its printer, over Qt Print Support. The module is loaded at the first
// preview, so that a start does not load the printing library; the reports' PDF files need none
// of it.

#include <QString>
#include <QtPlugin>

#include <functional>

class QPagedPaintDevice;
class QWidget;

class PrintPreview {
public:
    virtual ~PrintPreview() = default;
    // The modal preview of a report whose pages `paint` draws onto the device it is given, with
    // "Save as PDF" beside the printer: that button calls `saveAsPdf` with the preview as parent.
    virtual void show(QWidget *parent, const QString &objectName, const QString &caption,
                      const std::function<void(QPagedPaintDevice *)> &paint,
                      const std::function<void(QWidget *preview)> &saveAsPdf) = 0;
};

#define PrintPreview_iid "org.quorvel.tavrel.PrintPreview/1"
Q_DECLARE_INTERFACE(PrintPreview, PrintPreview_iid)
