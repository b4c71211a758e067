#pragma once
// The splash window shown while the configuration and the database are loaded.

#include <QWidget>

class TflashFrm : public QWidget {
    Q_OBJECT
public:
    explicit TflashFrm(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
