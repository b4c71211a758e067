#pragma once
// velbo's main window as the program builds it from all its modules, over a database file made
// from the schema; every message is answered "OK". The data module comes first, so that a test
// can put rows and settings in place before the window is built.

#include "../db/TestDatabase.h"

#include "client/app/VelboModules.h"
#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "platform/ui/MessageBox.h"

#include <memory>

class VelboWindow {
public:
    ~VelboWindow()
    {
        frame_.reset();
        DataM = nullptr;
        module_.reset();
        database_.reset();
        lifecycle::reset();
        ui::setMessageHandler({});
    }

    // The database, the settings of its folder and the data module; false, with the reason,
    // when one of them fails.
    bool openData(QString *error)
    {
        ui::setMessageHandler([](const ui::MessageRequest &) { return ui::Answer::Ok; });
        database_ = std::make_unique<TestDatabase>();
        if (!database_->ok()) {
            *error = database_->error();
            return false;
        }
        LoadConfig(database_->folder());
        module_ = TDataM::Create(database_->path(), error);
        DataM = module_.get();
        return module_ != nullptr;
    }

    // The main window, filled by every module in their order and created.
    TmainFrm &build()
    {
        frame_ = std::make_unique<TmainFrm>();
        for (const auto &fill : AllVelboModules().fillMainWindow)
            fill(*frame_);
        frame_->FormCreate();
        return *frame_;
    }

    QString folder() const { return database_->folder(); }

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<TDataM> module_;
    std::unique_ptr<TmainFrm> frame_;
};
