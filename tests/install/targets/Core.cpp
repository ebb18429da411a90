// zeb::Core alone: its application, settings, arrays and a factory, whose
// templates log and announce objects through header-level helpers.
#include "zebAllHeaders.h"

int main(int argc, char **argv)
{
    zebCoreApplication app(argc, argv);
    zebCoreSettings settings;
    zebArray<double> values;
    for (int i = 0; i < 20; ++i)
        values.append(i);
    zebCorePluginFactory<QObject> factory;
    factory.record(QStringLiteral("object"), []() -> QObject * { return new QObject; });
    QObject *object = factory.create(QStringLiteral("object"));
    zebLogInfo() << "created" << object;
    const bool ok = object && values.size() == 20 && settings.applicationName() == QLatin1String("zeb-core");
    delete object;
    return ok ? 0 : 1;
}
