#pragma once
// A program folder of a test's own: Data/tavdb.db made from the schema (the test target's
// TAV_SCHEMA_FILE) and the data module DataM opened on it for as long as the folder lives.

#include "client/core/TDataM.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestProgramFolder {
public:
    // False with the reason in `error` when the database or the data module cannot be made.
    bool open(QString *error)
    {
        if (!dir_.isValid() || !QDir(dir_.path()).mkpath(QStringLiteral("Data"))) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString database = filePath(QStringLiteral("Data/tavdb.db"));
        if (!db::applySchema(database, QStringLiteral(TAV_SCHEMA_FILE), error))
            return false;
        module_ = TDataM::Create(database, error);
        DataM = module_.get();
        return module_ != nullptr;
    }
    ~TestProgramFolder()
    {
        if (DataM == module_.get())
            DataM = nullptr;
    }

    QString path() const { return dir_.path(); }
    QString filePath(const QString &relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;  // first, so that it goes after the data module
    std::unique_ptr<TDataM> module_;
};
