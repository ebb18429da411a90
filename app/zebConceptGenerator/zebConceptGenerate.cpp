#include "zebConceptGenerate.h"
#include "zebConceptKnownClasses.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <unistd.h>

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
const QStringList &wizardKeys()
{
    static const QStringList keys{
        "${ABSTRACTION}", "${LAYER_NAME}", "${_LAYER_NAME}", "${QOBJECT}", "${QOBJECT_INCLUDE}", "${QOBJECT_CTR}",
        "${QOBJECT_CTR_PARAM}", "${Q_OBJECT_MACRO}", "${QRUNNABLE}", "${QRUNNABLE_CTR}", "${QRUNNABLE_INCLUDE}",
        "${CUSTOM_ANCESTOR}", "${CUSTOM_ANCESTOR_CTR}", "${CUSTOM_ANCESTOR_INCLUDE}", "${PLUGIN_SYSTEM}",
        "${PLUGIN_CLASS_NAME}", "${NAMESPACE}", "${NODE_CLASS_NAME}"};
    return keys;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("zebConceptGenerate", text);
}

// Words that cannot name a class or a namespace: the C++ keywords up to
// C++20 with the alternative tokens, and the keywords Qt defines as macros,
// which would vanish or change meaning in the generated code.
bool isReserved(const QString &word)
{
    static const QSet<QString> words{
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
        "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
        "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        "signals", "slots", "emit", "foreach", "forever"};
    return words.contains(word);
}

bool isIdentifier(const QString &text)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(text).hasMatch();
}

// Empty when text is a name made of identifiers joined by "::", else why not.
QString qualifiedNameError(const QString &what, const QString &text)
{
    for (const QString &part : text.split(QStringLiteral("::"))) {
        if (!isIdentifier(part))
            return tr("%1 \"%2\" is not a C++ name.").arg(what, text);
        if (isReserved(part))
            return tr("%1 \"%2\" is a C++ keyword.").arg(what, part);
    }
    return QString();
}

// A base-list entry of the map without its leading separator.
QString entry(const QMap<QString, QString> &map, const QString &key)
{
    QString value = map.value(key).trimmed();
    if (value.startsWith(QLatin1Char(',')))
        value = value.mid(1).trimmed();
    return value;
}

// The custom base as typed: a class name, or the name of its header.
QString customClass(const QMap<QString, QString> &map)
{
    QString name = entry(map, QStringLiteral("${CUSTOM_ANCESTOR}"));
    if (name.endsWith(QLatin1String(".h")))
        name.chop(2);
    return name;
}

const QHash<QString, const zebConceptKnownClass *> &knownClasses()
{
    static const QHash<QString, const zebConceptKnownClass *> table = [] {
        QHash<QString, const zebConceptKnownClass *> classes;
        for (const zebConceptKnownClass *known = zebConceptKnownClasses; known->name; ++known)
            classes.insert(QLatin1String(known->name), known);
        return classes;
    }();
    return table;
}

bool derivesFrom(const QString &name, const QString &ancestor, int depth = 0)
{
    if (name == ancestor)
        return true;
    const zebConceptKnownClass *known = knownClasses().value(name);
    // The depth only guards against a table gone wrong; real chains are short.
    if (!known || depth > 32)
        return false;
    for (const QString &base : QString::fromLatin1(known->bases).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (derivesFrom(base, ancestor, depth + 1))
            return true;
    return false;
}

// A custom base the toolkit or Qt knows comes with its own header and the
// target that provides it; any other class is the project's own, in a
// header named after it.
struct customBase
{
    QString name;
    QString include;
    QString target;
    bool qObject = false;
    bool widget = false;
    bool runnable = false;
};

customBase customBaseOf(const QMap<QString, QString> &map)
{
    customBase base;
    base.name = customClass(map);
    if (base.name.isEmpty())
        return base;
    if (const zebConceptKnownClass *known = knownClasses().value(base.name)) {
        base.include = QStringLiteral("#include ") + QLatin1String(known->include);
        base.target = QLatin1String(known->target);
    } else {
        const QString file = base.name.split(QStringLiteral("::")).last() + QStringLiteral(".h");
        base.include = QStringLiteral("#include \"") + file + QLatin1Char('"');
    }
    base.qObject = derivesFrom(base.name, QStringLiteral("QObject"));
    base.widget = derivesFrom(base.name, QStringLiteral("QWidget"));
    base.runnable = derivesFrom(base.name, QStringLiteral("QRunnable"));
    return base;
}

// The map's separators and access words are written for a base list that
// starts with a colon the templates would have to supply, and they do not
// fit every combination; the lists the templates use are made from the
// map's values instead, leaving the map's own keys untouched. A base that a
// custom base already is or derives from is not listed again, which would
// make it ambiguous, and a QObject custom base comes first, as moc wants.
QMap<QString, QString> derived(const QMap<QString, QString> &map)
{
    QMap<QString, QString> keys = map;
    QStringList bases, initialisers;
    const QString qObject = entry(map, QStringLiteral("${QOBJECT}"));
    QString runnable = entry(map, QStringLiteral("${QRUNNABLE}"));
    if (runnable.startsWith(QLatin1String("public ")))
        runnable = runnable.mid(7).trimmed();
    const customBase custom = customBaseOf(map);
    const QString customInitialiser = custom.name + QStringLiteral("()");
    if (custom.qObject) {
        bases << QStringLiteral("public ") + custom.name;
        initialisers << customInitialiser;
    }
    if (!qObject.isEmpty() && !custom.qObject) {
        bases << QStringLiteral("public ") + qObject;
        initialisers << entry(map, QStringLiteral("${QOBJECT_CTR}"));
    }
    if (!runnable.isEmpty() && !custom.runnable) {
        bases << QStringLiteral("public ") + runnable;
        initialisers << entry(map, QStringLiteral("${QRUNNABLE_CTR}"));
    }
    if (!custom.name.isEmpty() && !custom.qObject) {
        bases << QStringLiteral("public ") + custom.name;
        initialisers << customInitialiser;
    }
    initialisers.removeAll(QString());
    keys.insert(QStringLiteral("${INHERITANCE}"), bases.isEmpty() ? QString() : QStringLiteral(" : ") + bases.join(QStringLiteral(", ")));
    keys.insert(QStringLiteral("${INITIALISERS}"),
                initialisers.isEmpty() ? QString() : QStringLiteral("\n    : ") + initialisers.join(QStringLiteral(", ")));
    const bool hasParent = !map.value(QStringLiteral("${QOBJECT_CTR_PARAM}")).isEmpty();
    keys.insert(QStringLiteral("${CTR_PARAM}"), hasParent ? QStringLiteral("QObject* parent") : QString());
    keys.insert(QStringLiteral("${PARENT_ARG}"), hasParent ? QStringLiteral("parent") : QString());
    // A QObject custom base has a constructor of its own kind: the parent is
    // given afterwards. A widget's parent is a widget, set as one.
    QString body;
    if (hasParent && custom.widget)
        body = QStringLiteral("    setParent(qobject_cast<QWidget *>(parent));");
    else if (hasParent && custom.qObject)
        body = QStringLiteral("    QObject::setParent(parent);");
    keys.insert(QStringLiteral("${CTR_BODY}"), body);
    keys.insert(QStringLiteral("${CUSTOM_INCLUDE}"), custom.include);
    // The abstraction links these whatever its bases; another target a custom base needs comes after them.
    static const QStringList linked{"zeb::Core", "zeb::Log", "zeb::Meta", "Qt5::Core"};
    keys.insert(QStringLiteral("${CUSTOM_LIBRARY}"),
                custom.target.isEmpty() || linked.contains(custom.target) ? QString() : QStringLiteral(" ") + custom.target);
    keys.insert(QStringLiteral("${RUN_OVERRIDE}"),
                runnable.isEmpty() && !custom.runnable ? QString() : QStringLiteral("    void run() override {}"));
    keys.insert(QStringLiteral("${PLUGIN_SYSTEM_ON}"), map.contains(QStringLiteral("${PLUGIN_SYSTEM}")) ? QStringLiteral("1") : QStringLiteral("0"));
    // One namespace per level keeps the code valid before C++17 too.
    const QString nameSpace = map.value(QStringLiteral("${NAMESPACE}")).trimmed();
    const QStringList levels = nameSpace.split(QStringLiteral("::"), Qt::SkipEmptyParts);
    QStringList begin, end;
    for (const QString &level : levels) {
        begin << QStringLiteral("namespace ") + level + QStringLiteral(" {");
        end << QStringLiteral("}");
    }
    keys.insert(QStringLiteral("${NAMESPACE_BEGIN}"), begin.join(QLatin1Char(' ')));
    keys.insert(QStringLiteral("${NAMESPACE_END}"),
                levels.isEmpty() ? QString() : end.join(QLatin1Char(' ')) + QStringLiteral(" // namespace ") + nameSpace);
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
        else if (!wizardKeys().contains(key))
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

zebConceptRefusal refusal(const QString &key, const QString &reason)
{
    return {key, reason};
}

// The class names end up in file names, in the generated CMake scripts and
// in the code: each must be a C++ identifier that is no keyword, which also
// keeps it one plain path component.
zebConceptRefusal checkNames(const QMap<QString, QString> &map)
{
    const struct
    {
        const char *key;
        const char *what;
    } names[] = {{"${ABSTRACTION}", QT_TRANSLATE_NOOP("zebConceptGenerate", "The abstraction's class name")},
                 {"${PLUGIN_CLASS_NAME}", QT_TRANSLATE_NOOP("zebConceptGenerate", "The plug-in's class name")},
                 {"${NODE_CLASS_NAME}", QT_TRANSLATE_NOOP("zebConceptGenerate", "The node's class name")}};
    for (const auto &name : names) {
        const QString key = QLatin1String(name.key);
        const QString value = map.value(key);
        if (!isIdentifier(value))
            return refusal(key, tr("%1 \"%2\" is not a C++ identifier.").arg(tr(name.what), value));
        if (isReserved(value))
            return refusal(key, tr("%1 \"%2\" is a C++ keyword.").arg(tr(name.what), value));
    }
    // The layer's name is written in a line comment only, so a line break is
    // all that would spoil it. Upper-cased, it starts the names of the export
    // macro and of the define that builds the library, in the code and in the
    // CMake script: identifiers that are no keyword whatever it is, since it
    // is followed by "_EXPORT" or "_LIBRARY". It may be empty.
    const QString layer = map.value(QStringLiteral("${LAYER_NAME}"));
    const QString upperLayer = map.value(QStringLiteral("${_LAYER_NAME}"));
    if (layer.contains(QLatin1Char('\n')) || layer.contains(QLatin1Char('\r')))
        return refusal(QStringLiteral("${LAYER_NAME}"), tr("The layer's name \"%1\" is not one line.").arg(layer));
    if (!upperLayer.isEmpty() && !isIdentifier(upperLayer))
        return refusal(QStringLiteral("${_LAYER_NAME}"), tr("The layer's name \"%1\" is not a C++ identifier.")
                                                             .arg(layer.isEmpty() ? upperLayer : layer));
    // Each kind goes into a folder named after its class: a plug-in named as
    // another kind would write into that kind's folder.
    const QString plugin = map.value(QStringLiteral("${PLUGIN_CLASS_NAME}"));
    if (plugin == map.value(QStringLiteral("${ABSTRACTION}")))
        return refusal(QStringLiteral("${PLUGIN_CLASS_NAME}"),
                       tr("The plug-in's class name \"%1\" is the abstraction's class name too.").arg(plugin));
    if (plugin == map.value(QStringLiteral("${NODE_CLASS_NAME}")))
        return refusal(QStringLiteral("${PLUGIN_CLASS_NAME}"),
                       tr("The plug-in's class name \"%1\" is the node's class name too.").arg(plugin));
    const QString nameSpace = map.value(QStringLiteral("${NAMESPACE}")).trimmed();
    if (!nameSpace.isEmpty()) {
        const QString error = qualifiedNameError(tr("The namespace"), nameSpace);
        if (!error.isEmpty())
            return refusal(QStringLiteral("${NAMESPACE}"), error);
    }
    const QString custom = customClass(map);
    if (!custom.isEmpty()) {
        const QString error = qualifiedNameError(tr("The custom base class"), custom);
        if (!error.isEmpty())
            return refusal(QStringLiteral("${CUSTOM_ANCESTOR}"), error);
    }
    return {};
}

// The longest file name the folder's file system takes.
qint64 longestName(const QString &folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : 255;
}

// One kind, ready to be written: its folder below the target and its files.
struct plannedKind
{
    QString root;
    QString folder;
    QList<QPair<QString, QByteArray>> files; // names in the folder, contents
};

zebConceptRefusal plan(const QString &kind, const QMap<QString, QString> &placeholders, const QString &targetPath,
                       plannedKind *planned)
{
    initTemplates();
    const templateKind *chosen = nullptr;
    for (const templateKind &k : kinds())
        if (kind == QLatin1String(k.kind))
            chosen = &k;
    if (!chosen)
        return refusal(QString(), tr("There is no kind of output named \"%1\".").arg(kind));
    if (targetPath.trimmed().isEmpty())
        return refusal(QString(), tr("Choose the folder to generate the concept in."));
    const QFileInfo target(targetPath);
    if (!target.exists())
        return refusal(QString(), tr("The folder \"%1\" does not exist.").arg(targetPath));
    if (!target.isDir())
        return refusal(QString(), tr("\"%1\" is no folder.").arg(targetPath));
    if (!target.isWritable())
        return refusal(QString(), tr("Nothing can be written into \"%1\".").arg(targetPath));
    const zebConceptRefusal names = checkNames(placeholders);
    if (!names.isNull())
        return names;

    const QMap<QString, QString> keys = derived(placeholders);
    const QString root = target.canonicalFilePath();
    const QString folderName = fill(QLatin1String(chosen->folder), keys);
    const QString folder = root + QLatin1Char('/') + folderName;
    const qint64 longest = longestName(root);
    if (QFile::encodeName(folderName).size() > longest)
        return refusal(QString(), tr("The name \"%1\" is too long for a folder in \"%2\".").arg(folderName, root));
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir()))
        return refusal(QString(),
                       tr("\"%1\" already exists and is no folder of its own: nothing was generated.").arg(folder));

    planned->root = root;
    planned->folder = folder;
    for (const templateFile &file : chosen->files) {
        QFile resource(QStringLiteral(":/zebConceptGenerator/templates/") + QLatin1String(file.resource));
        if (!resource.open(QIODevice::ReadOnly))
            return refusal(QString(), tr("The template \"%1\" is missing.").arg(resource.fileName()));
        const QString name = fill(QLatin1String(file.output), keys);
        if (QFile::encodeName(name).size() > longest)
            return refusal(QString(), tr("The file name \"%1\" is too long for \"%2\".").arg(name, root));
        const QFileInfo path(folder + QLatin1Char('/') + name);
        if (path.exists() || path.isSymLink())
            return refusal(QString(),
                           tr("\"%1\" already exists: nothing was generated, nothing overwritten.").arg(path.filePath()));
        planned->files.append({name, fill(QString::fromUtf8(resource.readAll()), keys).toUtf8()});
    }
    return {};
}

// A folder of the generator's own beside the kind's folder, where its files
// are made before they take their places.
QString makeStaging(const QString &root)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate = root + QStringLiteral("/.zebConcept-")
            + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (QDir().mkdir(candidate))
            return candidate;
    }
    return QString();
}

// All of the kind's files or none: they are written into the staging folder
// first, which then becomes the kind's folder, or, when that folder exists
// already, hands its files over one by one and takes them back on a failure.
zebConceptRefusal write(const plannedKind &planned)
{
    const QString staging = makeStaging(planned.root);
    if (staging.isEmpty())
        return refusal(QString(), tr("Nothing can be written into \"%1\".").arg(planned.root));
    const auto failed = [&](const QString &reason) {
        QDir(staging).removeRecursively();
        return refusal(QString(), reason);
    };
    for (const auto &file : planned.files) {
        QFile out(staging + QLatin1Char('/') + file.first);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(file.second) != file.second.size()
            || !out.flush())
            return failed(tr("\"%1\" cannot be written: %2.")
                              .arg(planned.folder + QLatin1Char('/') + file.first, out.errorString()));
    }
    if (!QFileInfo::exists(planned.folder)) {
        if (!QDir().rename(staging, planned.folder))
            return failed(tr("\"%1\" cannot be created.").arg(planned.folder));
        return {};
    }
    // The folder may have become a link that leads out of the target since it was looked at.
    const QString canonicalFolder = QFileInfo(planned.folder).canonicalFilePath();
    if (!canonicalFolder.startsWith(planned.root + QLatin1Char('/')))
        return failed(tr("\"%1\" leads out of \"%2\": nothing was generated.").arg(planned.folder, planned.root));
    QStringList moved;
    for (const auto &file : planned.files) {
        const QString from = staging + QLatin1Char('/') + file.first;
        const QString to = planned.folder + QLatin1Char('/') + file.first;
        if (!QFile::rename(from, to)) {
            for (const QString &name : qAsConst(moved))
                QFile::rename(planned.folder + QLatin1Char('/') + name, staging + QLatin1Char('/') + name);
            return failed(tr("\"%1\" cannot be written: nothing was generated.").arg(to));
        }
        moved << file.first;
    }
    QDir().rmdir(staging);
    return {};
}

} // namespace

zebConceptRefusal zebConceptCheck(const QString &kind, const QMap<QString, QString> &placeholders,
                                  const QString &targetPath)
{
    plannedKind planned;
    return plan(kind, placeholders, targetPath, &planned);
}

zebConceptRefusal zebConceptGenerate(const QString &kind, const QMap<QString, QString> &placeholders,
                                     const QString &targetPath)
{
    plannedKind planned;
    zebConceptRefusal result = plan(kind, placeholders, targetPath, &planned);
    if (result.isNull())
        result = write(planned);
    if (!result.isNull())
        qDebug().noquote() << Q_FUNC_INFO << kind << result.reason;
    return result;
}

bool generate(QString kind, QMap<QString, QString> placeholders, QString targetPath)
{
    return zebConceptGenerate(kind, placeholders, targetPath).isNull();
}
