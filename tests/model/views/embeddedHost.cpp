// A host program for the plug-in manager's application handling.
//   embeddedHost none   the host has no application: the manager makes one
//                       and deletes it again.
//   embeddedHost stack  the host has its own application on its stack: the
//                       manager neither makes a second one nor deletes it.
// Prints what it saw; exits with 0 when everything was as expected.
#include <zebPluginManager.h>

#include <QApplication>

#include <cstdio>
#include <cstring>

static int fail(const char *what)
{
    std::printf("failed: %s\n", what);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return fail("no mode");
    zebPluginManager *manager = zebPluginManager::instance();
    if (std::strcmp(argv[1], "none") == 0) {
        manager->uninitializeApplication();
        manager->initializeApplication();
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return fail("no application made");
        if (QCoreApplication::arguments() != QStringList{QStringLiteral("zeb-embedded")})
            return fail("arguments");
        QCoreApplication *made = QCoreApplication::instance();
        manager->initializeApplication();
        if (QCoreApplication::instance() != made)
            return fail("second application");
        manager->uninitializeApplication();
        if (QCoreApplication::instance())
            return fail("application left");
        manager->uninitializeApplication();
        std::printf("made and deleted\n");
        return 0;
    }
    QApplication app(argc, argv);
    manager->initializeApplication();
    if (QCoreApplication::instance() != &app)
        return fail("host application replaced");
    manager->uninitializeApplication();
    if (QCoreApplication::instance() != &app)
        return fail("host application deleted");
    std::printf("host application kept\n");
    return 0;
}
