// zebConceptGenerator: a wizard that generates the abstraction, the plug-in
// and the node of a new concept into a chosen folder.
#include "zebConceptGenerator.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>

namespace {

const char usage[] =
    "Usage: zebConceptGenerator [options]\n"
    "Shows a wizard that gathers a new concept's layer, names, base classes and\n"
    "plug-in naming, and writes its abstraction, plug-in and node, each with a\n"
    "CMakeLists.txt that finds the toolkit with find_package(zeb), into the\n"
    "folder chosen on its first page. It takes no file names.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Displays this help.\n"
    "  -v, --version  Displays version information.\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are accepted too.\n";

bool isOneOf(const char *argument, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (std::strcmp(argument, name) == 0)
            return true;
    }
    return false;
}

// The options Qt documents for its applications, on every platform: those
// of QGuiApplication and QApplication, and the X11 ones. QApplication takes
// the ones of the platform it runs on out of the arguments; the others (and
// the X11 options Qt 5 no longer acts on, such as -sync) stay behind, and
// are Qt's all the same, not the program's to refuse.
const struct
{
    const char *name;
    bool takesValue;
} qtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true},
    {"reverse", false}, {"session", true}, {"style", true}, {"stylesheet", true}, {"widgetcount", false},
    {"display", true}, {"geometry", true}, {"title", true}, {"icon", true}, {"name", true}, {"visual", true},
    {"ncols", true}, {"cmap", false}, {"im", true}, {"inputstyle", true}, {"fn", true}, {"font", true},
    {"bg", true}, {"background", true}, {"fg", true}, {"foreground", true}, {"btn", true}, {"button", true},
    {"sync", false}, {"nograb", false}, {"dograb", false}};

// How many arguments a Qt option takes up, itself included, or 0 when the
// argument is none. Qt reads "--name" as "-name", and takes the argument
// after a value's option whatever it looks like.
int qtOptionLength(const char *argument)
{
    if (argument[0] != '-')
        return 0;
    const char *name = argument[1] == '-' ? argument + 2 : argument + 1;
    for (const auto &option : qtOptions) {
        if (std::strcmp(name, option.name) == 0)
            return option.takesValue ? 2 : 1;
    }
    // The value of these can also follow an equals sign.
    for (const char *option : {"style=", "stylesheet=", "qmljsdebugger="}) {
        if (std::strncmp(name, option, std::strlen(option)) == 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Help and version are answered before the GUI starts, so they work on a
    // machine without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (const int length = qtOptionLength(argv[i])) {
            i += length - 1;
            continue;
        }
        if (isOneOf(argv[i], {"-h", "--help", "-help", "--help-all", "-?"})) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (isOneOf(argv[i], {"-v", "--version"})) {
            std::printf("zebConceptGenerator %s\n", ZEB_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zebConceptGenerator"));
    QApplication::setApplicationVersion(QStringLiteral(ZEB_VERSION));

    // QApplication has taken Qt's own options for this platform; Qt's others
    // are left alone too, and anything else is refused.
    const QStringList given = QApplication::arguments();
    QStringList arguments;
    for (int i = 0; i < given.size(); ++i) {
        if (i > 0 && given.at(i) == QLatin1String("--")) {
            arguments += given.mid(i);
            break;
        }
        const int length = i > 0 ? qtOptionLength(given.at(i).toLocal8Bit().constData()) : 0;
        if (length)
            i += length - 1;
        else
            arguments << given.at(i);
    }
    QCommandLineParser parser;
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("none"), QString(), QString());
    QString error;
    if (!parser.parse(arguments)) {
        error = parser.errorText();
    } else if (parser.isSet(helpOption)) {
        // Short options run together ("-hv") reach only the parser.
        std::fputs(usage, stdout);
        return 0;
    } else if (parser.isSet(versionOption)) {
        std::printf("zebConceptGenerator %s\n", ZEB_VERSION);
        return 0;
    } else if (!parser.positionalArguments().isEmpty())
        error = QStringLiteral("Unexpected argument '%1': the wizard takes no file names.")
                    .arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "zebConceptGenerator: %s\nTry 'zebConceptGenerator --help' for more information.\n",
                     qPrintable(error));
        return 2;
    }

    zebConceptGenerator wizard;
    wizard.show();
    return app.exec();
}
