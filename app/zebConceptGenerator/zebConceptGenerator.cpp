#include "zebConceptGenerator.h"
#include "zebConceptDefinitionPage.h"
#include "zebConceptGenerate.h"
#include "zebIntroPage.h"
#include "zebNewConceptPage.h"
#include "zebPluginGeneratorPage.h"

#include <QVariant>

zebConceptGenerator::zebConceptGenerator()
    : QWizard()
{
    addPage(new zebIntroPage(this));
    addPage(new zebNewConceptPage(this));
    addPage(new zebConceptDefinitionPage(this));
    addPage(new zebPluginGeneratorPage(this));
}

QMap<QString, QString> zebConceptGenerator::placeholders() const
{
    const QString name = field(QStringLiteral("new.name")).toString();
    const QString prefix = field(QStringLiteral("new.prefix")).toString();
    const QString layer = field(QStringLiteral("new.layer")).toString();
    const QString nameSpace = field(QStringLiteral("new.namespace")).toString();
    const QString customName = field(QStringLiteral("def.customName")).toString();
    const QString pluginPrefix = field(QStringLiteral("plugin.prefix")).toString();
    const QString pluginSuffix = field(QStringLiteral("plugin.suffix")).toString();
    const bool runnable = field(QStringLiteral("def.runnable")).toBool();
    const bool qObject = field(QStringLiteral("def.qObject")).toBool();
    const bool custom = field(QStringLiteral("def.custom")).toBool();
    const bool pluginSystem = field(QStringLiteral("def.pluginSystem")).toBool();

    const QString runnableSeparator = qObject ? QStringLiteral(",") : QString();
    const QString customSeparator = qObject || runnable ? QStringLiteral(",") : QString();

    QMap<QString, QString> map;
    map.insert(QStringLiteral("${ABSTRACTION}"), prefix + QStringLiteral("Abstract") + name);
    map.insert(QStringLiteral("${LAYER_NAME}"), prefix + layer);
    map.insert(QStringLiteral("${_LAYER_NAME}"), (prefix + layer).toUpper());
    map.insert(QStringLiteral("${QOBJECT}"), qObject ? QStringLiteral("QObject") : QString());
    map.insert(QStringLiteral("${QOBJECT_INCLUDE}"), qObject ? QStringLiteral("#include <QObject>") : QString());
    map.insert(QStringLiteral("${QOBJECT_CTR}"), qObject ? QStringLiteral("QObject(parent)") : QString());
    map.insert(QStringLiteral("${QOBJECT_CTR_PARAM}"), qObject ? QStringLiteral("QObject* parent=0") : QString());
    map.insert(QStringLiteral("${Q_OBJECT_MACRO}"), qObject ? QStringLiteral("Q_OBJECT") : QString());
    map.insert(QStringLiteral("${QRUNNABLE}"), runnable ? runnableSeparator + QStringLiteral("public QRunnable") : QString());
    map.insert(QStringLiteral("${QRUNNABLE_CTR}"), runnable ? runnableSeparator + QStringLiteral("QRunnable()") : QString());
    map.insert(QStringLiteral("${QRUNNABLE_INCLUDE}"), runnable ? QStringLiteral("#include <QRunnable>") : QString());
    map.insert(QStringLiteral("${CUSTOM_ANCESTOR}"), custom ? customSeparator + customName : QString());
    map.insert(QStringLiteral("${CUSTOM_ANCESTOR_CTR}"), custom ? customSeparator + customName : QString());
    map.insert(QStringLiteral("${CUSTOM_ANCESTOR_INCLUDE}"),
               custom ? QStringLiteral("#include \"") + customName + QStringLiteral("\"") : QString());
    if (pluginSystem) {
        const QString declaration = QStringLiteral("(") + map.value(QStringLiteral("${ABSTRACTION}")) + QStringLiteral(", ")
            + map.value(QStringLiteral("${_LAYER_NAME}")) + QStringLiteral("_EXPORT)");
        map.insert(QStringLiteral("${PLUGIN_SYSTEM}"), QStringLiteral("ZEB_DECLARE_PLUGIN        ") + declaration
                                                           + QStringLiteral("\nZEB_DECLARE_PLUGIN_FACTORY") + declaration
                                                           + QStringLiteral("\nZEB_DECLARE_PLUGIN_MANAGER") + declaration);
    }
    map.insert(QStringLiteral("${PLUGIN_CLASS_NAME}"), pluginPrefix + name + pluginSuffix);
    map.insert(QStringLiteral("${NAMESPACE}"), nameSpace);
    map.insert(QStringLiteral("${NODE_CLASS_NAME}"), prefix + name + QStringLiteral("Node"));
    return map;
}

void zebConceptGenerator::accept()
{
    const QMap<QString, QString> map = placeholders();
    const QString targetPath = field(QStringLiteral("intro.path")).toString();
    generate(QStringLiteral("abstraction"), map, targetPath);
    generate(QStringLiteral("plugin"), map, targetPath);
    generate(QStringLiteral("node"), map, targetPath);
    QDialog::accept();
}
