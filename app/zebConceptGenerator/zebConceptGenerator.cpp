#include "zebConceptGenerator.h"
#include "zebConceptDefinitionPage.h"
#include "zebConceptGenerate.h"
#include "zebIntroPage.h"
#include "zebNewConceptPage.h"
#include "zebPluginGeneratorPage.h"

#include <QLabel>
#include <QVariant>

namespace {

// Every field of the four pages, in page order, with the page it is on.
const struct
{
    const char *name;
    int page;
} fields[] = {{"intro.path", 0},
              {"new.layer", 1}, {"new.namespace", 1}, {"new.prefix", 1}, {"new.name", 1},
              {"def.runnable", 2}, {"def.qObject", 2}, {"def.custom", 2}, {"def.customName", 2}, {"def.pluginSystem", 2},
              {"plugin.prefix", 3}, {"plugin.suffix", 3}, {"plugin.name", 3}};

// The page on which the value behind a placeholder key is typed.
int pageOf(const QString &key)
{
    if (key.isEmpty())
        return 0; // the target folder, or the files already in it
    if (key == QLatin1String("${CUSTOM_ANCESTOR}"))
        return 2;
    if (key == QLatin1String("${PLUGIN_CLASS_NAME}"))
        return 3;
    return 1;
}

} // namespace

zebConceptGenerator::zebConceptGenerator()
    : QWizard()
{
    addPage(new zebIntroPage(this));
    addPage(new zebNewConceptPage(this));
    addPage(new zebConceptDefinitionPage(this));
    addPage(new zebPluginGeneratorPage(this));
    // A reason shown on a page is about the values of the Finish that failed.
    connect(this, &QWizard::currentIdChanged, this, [this] {
        for (int id : pageIds())
            showMessage(id, QString());
    });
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
    const QStringList kinds{QStringLiteral("abstraction"), QStringLiteral("plugin"), QStringLiteral("node")};
    // All three kinds are looked at before any is written, so a refusal leaves the folder as it was.
    for (const QString &kind : kinds) {
        const zebConceptRefusal refusal = zebConceptCheck(kind, map, targetPath);
        if (!refusal.isNull()) {
            refuse(refusal);
            return;
        }
    }
    for (const QString &kind : kinds) {
        const zebConceptRefusal refusal = zebConceptGenerate(kind, map, targetPath);
        if (!refusal.isNull()) {
            refuse(refusal);
            return;
        }
    }
    QDialog::accept();
}

void zebConceptGenerator::refuse(const zebConceptRefusal &refusal)
{
    const int id = pageOf(refusal.key);
    if (currentId() > id) {
        // Going back puts the fields of the pages left at their first values:
        // what was typed there is given back, as the user did not go back.
        QHash<QString, QVariant> values;
        for (const auto &f : fields)
            values.insert(QLatin1String(f.name), field(QLatin1String(f.name)));
        QSet<int> left;
        while (currentId() > id) {
            left.insert(currentId());
            back();
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            setField(it.key(), it.value());
        // Entering those pages again with Next fills them anew; they get it back then too.
        m_typed = values;
        m_givenBack = left;
    }
    showMessage(id, refusal.reason);
}

void zebConceptGenerator::initializePage(int id)
{
    QWizard::initializePage(id);
    if (!m_givenBack.remove(id))
        return;
    const QString conceptPrefix = QStringLiteral("new.prefix");
    for (const auto &f : fields) {
        const QString name = QLatin1String(f.name);
        if (f.page != id || name == QLatin1String("plugin.name"))
            continue; // the generated name follows the fields it is made of
        // The plug-in prefix follows the concept's prefix once that has been changed, as on any Next.
        if (name == QLatin1String("plugin.prefix") && field(conceptPrefix) != m_typed.value(conceptPrefix))
            continue;
        setField(name, m_typed.value(name));
    }
}

void zebConceptGenerator::cleanupPage(int id)
{
    // Left with Back, the page is at its first values, as after any Back.
    QWizard::cleanupPage(id);
    m_givenBack.remove(id);
}

void zebConceptGenerator::showMessage(int id, const QString &text)
{
    QLabel *label = page(id) ? page(id)->findChild<QLabel *>(QStringLiteral("m_message")) : nullptr;
    if (!label)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
}
