#include "zebConceptGenerate.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

static void initTemplates()
{
    // The templates live in this static library's resources, which a program
    // linking it must register itself.
    Q_INIT_RESOURCE(zebConceptGenerator);
}

namespace {

struct templateFile
{
    const char *resource;
    const char *output; // relative to the kind's folder, with placeholders
};

struct templateKind
{
    const char *kind;
    const char *folder;
    QList<templateFile> files;
};

const QList<templateKind> &kinds()
{
    static const QList<templateKind> all{
        {"abstraction",
         "${ABSTRACTION}",
         {{"abstraction/CMakeLists.txt", "CMakeLists.txt"},
          {"abstraction/abstraction.h", "${ABSTRACTION}.h"},
          {"abstraction/abstraction.cpp", "${ABSTRACTION}.cpp"},
          {"abstraction/export.h", "${ABSTRACTION}Export.h"}}},
        {"plugin",
         "${PLUGIN_CLASS_NAME}",
         {{"plugin/CMakeLists.txt", "CMakeLists.txt"},
          {"plugin/implementation.h", "${PLUGIN_CLASS_NAME}.h"},
          {"plugin/implementation.cpp", "${PLUGIN_CLASS_NAME}.cpp"},
          {"plugin/plugin.h", "${PLUGIN_CLASS_NAME}Plugin.h"},
          {"plugin/plugin.cpp", "${PLUGIN_CLASS_NAME}Plugin.cpp"},
          {"plugin/plugin.json", "${PLUGIN_CLASS_NAME}Plugin.json"}}},
        {"node",
         "${NODE_CLASS_NAME}",
         {{"node/CMakeLists.txt", "CMakeLists.txt"}, {"node/node.h", "${NODE_CLASS_NAME}.h"},
          {"node/node.cpp", "${NODE_CLASS_NAME}.cpp"}}},
    };
    return all;
}

// The keys the wizard hands over; a template may use any of them, and one
// the map lacks (such as "${PLUGIN_SYSTEM}" without the plug-in system) is empty.
const QStringList &statedKeys()
{
    static const QStringList keys{
        "${ABSTRACTION}", "${LAYER_NAME}", "${_LAYER_NAME}", "${QOBJECT}", "${QOBJECT_INCLUDE}", "${QOBJECT_CTR}",
        "${QOBJECT_CTR_PARAM}", "${Q_OBJECT_MACRO}", "${QRUNNABLE}", "${QRUNNABLE_CTR}", "${QRUNNABLE_INCLUDE}",
        "${CUSTOM_ANCESTOR}", "${CUSTOM_ANCESTOR_CTR}", "${CUSTOM_ANCESTOR_INCLUDE}", "${PLUGIN_SYSTEM}",
        "${PLUGIN_CLASS_NAME}", "${NAMESPACE}", "${NODE_CLASS_NAME}"};
    return keys;
}

// A base-list entry of the map without its leading separator.
QString entry(const QMap<QString, QString> &map, const QString &key)
{
    QString value = map.value(key).trimmed();
    if (value.startsWith(QLatin1Char(',')))
        value = value.mid(1).trimmed();
    return value;
}

// The map's separators and access words are written for a base list that
// starts with a colon the templates would have to supply, and they do not
// fit every combination; the lists the templates use are made from the
// map's values instead, leaving the map itself as stated.
QMap<QString, QString> derived(const QMap<QString, QString> &map)
{
    QMap<QString, QString> keys = map;
    QStringList bases, initialisers;
    const QString qObject = entry(map, QStringLiteral("${QOBJECT}"));
    const QString runnable = entry(map, QStringLiteral("${QRUNNABLE}"));
    const QString custom = entry(map, QStringLiteral("${CUSTOM_ANCESTOR}"));
    if (!qObject.isEmpty()) {
        bases << QStringLiteral("public ") + qObject;
        initialisers << entry(map, QStringLiteral("${QOBJECT_CTR}"));
    }
    if (!runnable.isEmpty()) {
        bases << (runnable.startsWith(QLatin1String("public ")) ? runnable : QStringLiteral("public ") + runnable);
        initialisers << entry(map, QStringLiteral("${QRUNNABLE_CTR}"));
    }
    if (!custom.isEmpty()) {
        bases << QStringLiteral("public ") + custom;
        initialisers << entry(map, QStringLiteral("${CUSTOM_ANCESTOR_CTR}")) + QStringLiteral("()");
    }
    initialisers.removeAll(QString());
    keys.insert(QStringLiteral("${INHERITANCE}"), bases.isEmpty() ? QString() : QStringLiteral(" : ") + bases.join(QStringLiteral(", ")));
    keys.insert(QStringLiteral("${INITIALISERS}"),
                initialisers.isEmpty() ? QString() : QStringLiteral("\n    : ") + initialisers.join(QStringLiteral(", ")));
    const bool hasParent = !map.value(QStringLiteral("${QOBJECT_CTR_PARAM}")).isEmpty();
    keys.insert(QStringLiteral("${CTR_PARAM}"), hasParent ? QStringLiteral("QObject* parent") : QString());
    keys.insert(QStringLiteral("${PARENT_ARG}"), hasParent ? QStringLiteral("parent") : QString());
    // An include of an unnamed custom base would name no file.
    keys.insert(QStringLiteral("${CUSTOM_INCLUDE}"), custom.isEmpty() ? QString() : map.value(QStringLiteral("${CUSTOM_ANCESTOR_INCLUDE}")));
    keys.insert(QStringLiteral("${RUN_OVERRIDE}"), runnable.isEmpty() ? QString() : QStringLiteral("    void run() override {}"));
    keys.insert(QStringLiteral("${PLUGIN_SYSTEM_ON}"), map.contains(QStringLiteral("${PLUGIN_SYSTEM}")) ? QStringLiteral("1") : QStringLiteral("0"));
    const QString nameSpace = map.value(QStringLiteral("${NAMESPACE}")).trimmed();
    keys.insert(QStringLiteral("${NAMESPACE_BEGIN}"), nameSpace.isEmpty() ? QString() : QStringLiteral("namespace ") + nameSpace + QStringLiteral(" {"));
    keys.insert(QStringLiteral("${NAMESPACE_END}"), nameSpace.isEmpty() ? QString() : QStringLiteral("} // namespace ") + nameSpace);
    keys.insert(QStringLiteral("${NODE_QUALIFIED_NAME}"),
                (nameSpace.isEmpty() ? QString() : nameSpace + QStringLiteral("::")) + map.value(QStringLiteral("${NODE_CLASS_NAME}")));
    return keys;
}

// One pass, so a value that holds a key's text is written as it stands.
QString fillText(const QString &text, const QMap<QString, QString> &keys)
{
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{[A-Z_]+\\}"));
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString key = match.captured();
        out += text.midRef(last, match.capturedStart() - last);
        if (keys.contains(key))
            out += keys.value(key);
        else if (!statedKeys().contains(key))
            out += key; // not ours: a CMake variable, kept
        last = match.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

// A template line that holds nothing but placeholders goes when they are all
// empty, so switched-off includes and macros leave no blank lines behind.
QString fill(const QString &text, const QMap<QString, QString> &keys)
{
    static const QRegularExpression onlyPlaceholders(QStringLiteral("^\\s*(\\$\\{[A-Z_]+\\}\\s*)+$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString &line : lines) {
        const QString filled = fillText(line, keys);
        if (onlyPlaceholders.match(line).hasMatch() && filled.trimmed().isEmpty())
            continue;
        out << filled;
    }
    return out.join(QLatin1Char('\n'));
}

// Names that end up in file names and in the generated CMake scripts: each
// must be a C++ identifier, which also keeps it one plain path component.
bool checkName(const QString &key, const QMap<QString, QString> &map, bool mayBeEmpty = false)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString value = map.value(key);
    if (identifier.match(value).hasMatch() || (mayBeEmpty && value.isEmpty()))
        return true;
    qDebug() << "bool generate(QString, QMap<QString, QString>, QString)" << key << value
             << "is not a C++ identifier: nothing generated";
    return false;
}

} // namespace

bool generate(QString kind, QMap<QString, QString> placeholders, QString targetPath)
{
    initTemplates();
    const char *context = "bool generate(QString, QMap<QString, QString>, QString)";
    const templateKind *chosen = nullptr;
    for (const templateKind &k : kinds())
        if (kind == QLatin1String(k.kind))
            chosen = &k;
    if (!chosen) {
        qDebug() << context << "unknown kind" << kind;
        return false;
    }
    if (targetPath.trimmed().isEmpty()) {
        qDebug() << context << "no target folder given: nothing generated";
        return false;
    }
    const QFileInfo target(targetPath);
    if (!target.isDir()) {
        qDebug() << context << "target folder" << targetPath << "does not exist: nothing generated";
        return false;
    }
    for (const char *key : {"${ABSTRACTION}", "${PLUGIN_CLASS_NAME}", "${NODE_CLASS_NAME}"})
        if (!checkName(QLatin1String(key), placeholders))
            return false;
    // The layer's upper-cased name prefixes the export macro, also in the CMake script.
    if (!checkName(QStringLiteral("${_LAYER_NAME}"), placeholders, true))
        return false;

    const QMap<QString, QString> keys = derived(placeholders);
    const QString root = target.canonicalFilePath();
    const QString folder = root + QLatin1Char('/') + fill(QLatin1String(chosen->folder), keys);

    // Everything is checked before anything is written, so a refusal leaves no half-made kind.
    QList<QPair<QString, QByteArray>> outputs;
    for (const templateFile &file : chosen->files) {
        QFile resource(QStringLiteral(":/zebConceptGenerator/templates/") + QLatin1String(file.resource));
        if (!resource.open(QIODevice::ReadOnly)) {
            qDebug() << context << "missing template" << resource.fileName();
            return false;
        }
        const QString path = folder + QLatin1Char('/') + fill(QLatin1String(file.output), keys);
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            qDebug() << context << path << "already exists: nothing generated, nothing overwritten";
            return false;
        }
        outputs.append({path, fill(QString::fromUtf8(resource.readAll()), keys).toUtf8()});
    }
    if (!QDir().mkpath(folder)) {
        qDebug() << context << "cannot create" << folder;
        return false;
    }
    // The folder may be a link that leads out of the target.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (!canonicalFolder.startsWith(root + QLatin1Char('/'))) {
        qDebug() << context << folder << "leads out of" << root << ": nothing generated";
        return false;
    }
    for (const auto &output : qAsConst(outputs)) {
        QFile file(output.first);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(output.second) != output.second.size()) {
            qDebug() << context << "cannot write" << output.first << file.errorString();
            return false;
        }
    }
    return true;
}
