// zebDeploy: makes a macOS application bundle self-contained.
//
//   zebDeploy [--log-level N] [--no-strip] [--debug-libraries]
//             [--qt-plugins DIR] [--toolkit-plugins DIR] [--relink-qt DIR] Bundle.app
//
// It runs the macOS developer tools otool, install_name_tool and strip.
// Exit status: 2 for a usage error, 1 when a tool is missing, the folder is
// no bundle or any step met an error, else 0.

#include "zebDeployFiles.h"
#include "zebDeployFrameworks.h"
#include "zebDeployPlugins.h"

#include "zebDeployMessages_p.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

// The developer tools a run will start: both modes read and rewrite
// references, only a deploying run that strips runs strip.
QStringList neededTools(bool relinking)
{
    QStringList tools{QStringLiteral("otool"), QStringLiteral("install_name_tool")};
    if (!relinking && runStripEnabled)
        tools << QStringLiteral("strip");
    return tools;
}

// An option that takes a value must not swallow the next option as a file name.
QString swallowedOption(const QCommandLineParser &parser, const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        if (parser.isSet(option) && parser.value(option).startsWith(QLatin1Char('-')))
            return QStringLiteral("--%1 takes %2, not the option \"%3\" (write ./%3 for a folder of that name)")
                .arg(option.names().first(), option.valueName(), parser.value(option));
    }
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zebDeploy"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Copies the Qt frameworks, Qt plug-ins and toolkit plug-ins a macOS application bundle links into the "
        "bundle and rewrites their install names.\n"
        "It runs the macOS developer tools otool, install_name_tool and, unless --no-strip or --relink-qt is "
        "given, strip; they must be on PATH."));
    parser.addHelpOption();
    const QCommandLineOption levelOption(QStringLiteral("log-level"),
                                         QStringLiteral("0 silent, 1 errors and warnings (default), 2 progress, 3 tool details."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption noStripOption(QStringLiteral("no-strip"), QStringLiteral("Do not strip the copied binaries."));
    const QCommandLineOption debugOption(QStringLiteral("debug-libraries"),
                                         QStringLiteral("Deploy the _debug variants of the libraries and plug-ins."));
    const QCommandLineOption qtPluginsOption(QStringLiteral("qt-plugins"),
                                             QStringLiteral("Qt plug-in directory (default: <Qt found>/plugins)."),
                                             QStringLiteral("DIR"));
    const QCommandLineOption zebPluginsOption(QStringLiteral("toolkit-plugins"),
                                              QStringLiteral("Directory of the toolkit plug-ins to deploy."), QStringLiteral("DIR"));
    const QCommandLineOption relinkOption(QStringLiteral("relink-qt"),
                                          QStringLiteral("Only relink the executable against the Qt in DIR; copy nothing."),
                                          QStringLiteral("DIR"));
    parser.addOptions({levelOption, noStripOption, debugOption, qtPluginsOption, zebPluginsOption, relinkOption});
    parser.addPositionalArgument(QStringLiteral("bundle"), QStringLiteral("The application bundle (Name.app)."));

    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "zebDeploy: %s\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    bool levelOk = false;
    const int level = parser.value(levelOption).toInt(&levelOk);
    const QStringList bundles = parser.positionalArguments();
    const QString swallowed = swallowedOption(parser, {qtPluginsOption, zebPluginsOption, relinkOption});
    if (!levelOk || level < 0 || level > 3 || bundles.count() != 1 || !swallowed.isEmpty()) {
        const QString problem = !swallowed.isEmpty() ? swallowed
            : bundles.count() != 1                   ? QStringLiteral("exactly one bundle is expected")
                                                     : QStringLiteral("--log-level takes 0, 1, 2 or 3");
        std::fprintf(stderr, "zebDeploy: %s\n%s", qPrintable(problem), qPrintable(parser.helpText()));
        return 2;
    }

    logLevel = level;
    runStripEnabled = !parser.isSet(noStripOption);
    const bool useDebugLibs = parser.isSet(debugOption);
    QString bundle = bundles.first();
    while (bundle.length() > 1 && bundle.endsWith(QLatin1Char('/')))
        bundle.chop(1);
    resetDeployErrorCount();

    // Said before anything else, and before anything is written: without
    // them a run would only half deploy the bundle.
    bool toolsFound = true;
    for (const QString &tool : neededTools(parser.isSet(relinkOption))) {
        if (!QStandardPaths::findExecutable(tool).isEmpty())
            continue;
        toolsFound = false;
        if (logLevel > 0)
            std::fprintf(stderr, "ERROR: zebDeploy needs %s (macOS developer tools), not found on PATH\n", qPrintable(tool));
    }
    if (!toolsFound)
        return 1;

    if (!QFileInfo(bundle).isDir()) {
        if (logLevel > 0)
            qDebug() << "ERROR:" << "no bundle at" << bundle;
        return 1;
    }
    // A folder without its executable is no bundle, and an executable that
    // lives elsewhere would be rewritten there: either is refused untouched.
    const QString executable = findAppBinary(bundle);
    if (executable.isEmpty() || !deployStaysInside(bundle, executable))
        return 1;

    if (parser.isSet(relinkOption)) {
        changeQtFrameworks(bundle, parser.value(relinkOption), useDebugLibs);
        return deployErrorCount() > 0 ? 1 : 0;
    }

    DeploymentInfo deploymentInfo = deployQtFrameworks(bundle, useDebugLibs);
    deploymentInfo.pluginPath = parser.isSet(qtPluginsOption) ? parser.value(qtPluginsOption)
        : deploymentInfo.qtPath.isEmpty()                     ? QString()
                                                              : deploymentInfo.qtPath + QStringLiteral("/plugins");
    if (deploymentInfo.pluginPath.isEmpty()) {
        if (logLevel > 0)
            qDebug() << "WARNING:" << "no Qt found and no --qt-plugins given: Qt plug-ins are not deployed";
    } else {
        deployPlugins(bundle, deploymentInfo, useDebugLibs);
    }
    createQtConf(bundle);
    if (parser.isSet(zebPluginsOption))
        deployZebPlugins(bundle, deploymentInfo, parser.value(zebPluginsOption));
    return deployErrorCount() > 0 ? 1 : 0;
}
