// Runs one update the way an application would, for the updater's tests:
//   updaterDriver <version URL> [--key FILE] [--ca FILE] [--app-version V]
//                 [--tar-timeout MS] [--orphan] [--quit-after MS]
// Without --key the updater trusts the key built into the library. --ca adds
// a certificate to the trusted ones (the tests' own server). --orphan lets the
// updater go at once, so that the update finishes on its own. The messages go
// to standard error, the answers come from standard input.
#include <zebUpdater.h>
#include <zebUpdater_p.h>

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("updaterDriver"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    const QUrl url(args.takeFirst());
    QByteArray key;
    bool withKey = false, orphan = false;
    int tarTimeout = -1, quitAfter = -1;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        const QString value = (option == QLatin1String("--orphan") || args.isEmpty()) ? QString() : args.takeFirst();
        if (option == QLatin1String("--key")) {
            QFile file(value);
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            key = file.readAll();
            withKey = true;
        } else if (option == QLatin1String("--ca")) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(QSslCertificate::fromPath(value));
            QSslConfiguration::setDefaultConfiguration(tls);
        } else if (option == QLatin1String("--app-version")) {
            app.setApplicationVersion(value);
        } else if (option == QLatin1String("--tar-timeout")) {
            tarTimeout = value.toInt();
        } else if (option == QLatin1String("--quit-after")) {
            quitAfter = value.toInt();
        } else if (option == QLatin1String("--orphan")) {
            orphan = true;
        } else {
            return 2;
        }
    }

    zebUpdater *updater = withKey ? new zebUpdater(url, key) : new zebUpdater(url);
    zebUpdaterPrivate *d = zebUpdaterPrivate::get(updater);
    if (tarTimeout >= 0)
        d->tarTimeout = tarTimeout;
    if (d->ended)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    else if (orphan)
        QObject::connect(d, &QObject::destroyed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    else
        QObject::connect(d, &zebUpdaterPrivate::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (quitAfter >= 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    if (orphan && !d->ended) {
        delete updater;
        updater = nullptr;
    }
    const int code = app.exec();
    delete updater;
    return code;
}
