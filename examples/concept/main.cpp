// zebConceptDemo: starts like every toolkit program, loads the plug-ins of
// the example concept and creates one greeter of each key.
#include "zebGreeter.h"

#include <zebCoreApplication.h>
#include <zebCoreLayerManager.h>
#include <zebLog.h>
#include <zebObjectManager.h>

#include <QCommandLineParser>
#include <QScopedPointer>
#include <QTextStream>

// Loads greeter plug-ins through a layer and prints one greeting per key found in the factory. The
// plug-ins fill the factory with creator functions while the layer is initialized, so the keys are
// read only afterwards. Each greeter is created, used and deleted inside the loop, before the
// factory is cleared and the layer shut down.
int main(int argc, char **argv)
{
    zebCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("velko"));
    app.setApplicationName(QStringLiteral("zebConceptDemo"));
    app.setApplicationVersion(QStringLiteral("1.0.0"));

    const QCommandLineOption pluginsOption(QStringLiteral("plugins"),
                                           QStringLiteral("directories of greeter plug-ins, separated by ':'"),
                                           QStringLiteral("path"), QStringLiteral(ZEB_GREETER_PLUGIN_DIR));
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("whom to greet"),
                                        QStringLiteral("name"), QStringLiteral("world"));
    // Both options are added before initialize(), and their values are read only after it.
    app.parser()->addOption(pluginsOption);
    app.parser()->addOption(nameOption);
    app.initialize();

    zebGreeterManager()->setLayerVersion(QStringLiteral("1.0.0"));
    zebCoreLayerManager layer;
    // The manager and the factory are recorded under the same name, which makes them one concept
    // of the layer.
    layer.record(QStringLiteral("greeter"), zebGreeterManager());
    layer.record(QStringLiteral("greeter"), zebGreeterFactory());
    layer.setObjectManager(zebObjectManager::instance());
    layer.setVerboseLoading(app.parser()->isSet(QStringLiteral("verbose")));
    layer.initialize(app.parser()->value(pluginsOption));

    QTextStream out(stdout);
    QStringList keys = zebGreeterFactory()->keys();
    // Sorted so that the output does not depend on the order of the factory's keys: "english"
    // comes before "french".
    keys.sort();
    if (keys.isEmpty()) {
        zebLogError() << "zebConceptDemo: no greeter plug-in found in" << app.parser()->value(pluginsOption);
        out << "no greeter plug-in found" << Qt::endl;
        return 1;
    }
    const QString name = app.parser()->value(nameOption);
    for (const QString &key : qAsConst(keys)) {
        QScopedPointer<zebGreeter> greeter(zebGreeterFactory()->create(key));
        // A key whose creation yields null is skipped without changing the exit status.
        if (!greeter)
            continue;
        out << key << ": " << greeter->greet(name) << Qt::endl;
        zebLogInfo() << "created greeter" << key;
    }
    out << "objects announced: " << zebObjectManager::instance()->keys().join(QStringLiteral(", ")) << Qt::endl;

    // The creators live in the plug-ins: forget them before the plug-ins go.
    zebGreeterFactory()->clear();
    layer.uninitialize();
    return 0;
}
