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

} // namespace

int main(int argc, char **argv)
{
    // Help and version are answered before the GUI starts, so they work on a
    // machine without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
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

    // QApplication has taken Qt's own options; anything left is refused.
    QCommandLineParser parser;
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("none"), QString(), QString());
    QString error;
    if (!parser.parse(QApplication::arguments())) {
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
