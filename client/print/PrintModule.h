#pragma once
// The print module (lib/libvelbo_print.so in the program folder): the reports' print preview on
// Qt Print Support. velbo loads it at the first preview.

#include "client/core/forms/PrintPreview.h"

#include <QObject>

class PrintModule : public QObject, public PrintPreview {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PrintPreview_iid)
    Q_INTERFACES(PrintPreview)
public:
    void show(QWidget *parent, const QString &objectName, const QString &caption,
              const std::function<void(QPagedPaintDevice *)> &paint,
              const std::function<void(QWidget *preview)> &saveAsPdf) override;
};
