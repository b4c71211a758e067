#include "client/core/ProgramModule.h"

#include <QCoreApplication>
#include <QHash>
#include <QPluginLoader>
#include <QThread>
#include <QtDebug>

#include <mutex>

namespace {

struct Modules {
    std::mutex mutex;
    QHash<QString, std::function<QObject *()>> factories;
    QHash<QString, QObject *> loaded;
};

// Never destroyed: a module stays loaded to the end of the process, also for a worker still
// running while the statics are torn down.
Modules &modules()
{
    static Modules *all = new Modules;
    return *all;
}

QObject *load(const QString &file, const std::function<QObject *()> &make)
{
    if (make)
        return make();
    // A copy of the program folder is another installation: the module is the one beside it.
    QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/lib/") + file);
    QObject *module = loader.instance();
    if (!module)
        qWarning("The module %s cannot be loaded: %s", qPrintable(file), qPrintable(loader.errorString()));
    return module;
}

}  // namespace

QObject *ProgramModule(const QString &file)
{
    Modules &all = modules();
    std::lock_guard lock(all.mutex);
    const auto found = all.loaded.constFind(file);
    if (found != all.loaded.constEnd())
        return *found;
    QObject *module = load(file, all.factories.value(file));
    // A worker may be the first user; the object outlives it.
    if (module && QCoreApplication::instance() && module->thread() != QCoreApplication::instance()->thread())
        module->moveToThread(QCoreApplication::instance()->thread());
    all.loaded.insert(file, module);
    return module;
}

void SetProgramModuleFactory(const QString &file, std::function<QObject *()> make)
{
    Modules &all = modules();
    std::lock_guard lock(all.mutex);
    all.factories.emplace(file, std::move(make));
}
