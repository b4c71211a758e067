#include "client/core/WebEngineModule.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <QtDebug>

namespace {

std::function<QObject *()> &factory()
{
    static std::function<QObject *()> make;
    return make;
}

QObject *load()
{
    if (factory())
        return factory()();
    // A copy of the program folder is another installation: the module is the one beside it.
    QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libvelbo_web.so"));
    QObject *module = loader.instance();
    if (!module)
        qWarning("The web engine module cannot be loaded: %s", qPrintable(loader.errorString()));
    return module;
}

}  // namespace

QObject *WebEngineModule()
{
    static QObject *module = load();
    return module;
}

void SetWebEngineModuleFactory(std::function<QObject *()> make)
{
    factory() = std::move(make);
}
