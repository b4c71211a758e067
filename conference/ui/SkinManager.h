#pragma once
// parlex's skin layer: a skin is a Qt style sheet. `Init` with an empty path loads the default
// skin file "parlex.skin" from the current folder; `Init` with the path "VENNOR" and an id loads
// the skin that parlex carries built in under that id. `SetAutoWatchMode(1)` applies the loaded
// skin to the application, so every window made afterwards wears it too.

#include <QString>

class CSkinManager {
public:
    bool Init(const QString &path, int id);
    void SetAutoWatchMode(int mode);

    const QString &styleSheet() const { return sheet_; }

private:
    QString sheet_;
};
