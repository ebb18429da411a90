/*
 * Reads per-server entries from the user's INI file, under keys built from the server's host name.
 * Each method closes the group it opens; a group left open would become a prefix of the next one.
 */
#include "zebDistributedSettings.h"

#include <zebLog.h>

// Scheme, user and port are dropped, so a host "login.cluster" gives "login_cluster" whatever the
// port, and its servers share one set of entries.
QString extract_key(QUrl url)
{
    return url.host(QUrl::FullyDecoded).replace(QLatin1Char('.'), QLatin1Char('_'), Qt::CaseSensitive);
}

zebDistributedSettings::zebDistributedSettings()
    : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velko"), QStringLiteral("zeb-distributed"))
{
    beginGroup(QStringLiteral("communicator"));
    // Only a missing key is written, so a directory the user has configured survives.
    if (!allKeys().contains(QStringLiteral("plugins"), Qt::CaseSensitive))
        setValue(QStringLiteral("plugins"), QString(""));
    // Written at once so that a first use leaves a file the user can edit.
    sync();
    endGroup();
}

zebDistributedSettings::~zebDistributedSettings() = default;

QString zebDistributedSettings::path(QUrl server)
{
    const QString fallback = QStringLiteral("./zebDistributedServer");
    beginGroup(QStringLiteral("server"));
    const QString key = extract_key(server) + QStringLiteral("_server_path");
    if (!contains(key))
        zebLogInfo() << "Filling in empty path in settings with default path:" << fallback;
    // The fallback is returned to the caller but not stored.
    const QString result = value(key, fallback).toString();
    zebLogDebug() << "Found server path in settings:" << result;
    endGroup();
    return result;
}

QString zebDistributedSettings::server_type(QUrl server)
{
    const QString fallback = QStringLiteral("local");
    beginGroup(QStringLiteral("server"));
    const QString key = extract_key(server) + QStringLiteral("_server_type");
    if (!contains(key))
        zebLogInfo() << "Filling in empty type in settings with default type:" << fallback;
    const QString result = value(key, fallback).toString();
    endGroup();
    return result;
}

bool zebDistributedSettings::use_ssh_tunnel(QUrl server)
{
    beginGroup(QStringLiteral("server"));
    const QString key = extract_key(server) + QStringLiteral("_server_use_tunnel");
    bool result = false;
    // Only the exact lower-case text "true" turns the tunnel on; a missing key, "True" or "1"
    // leaves it off.
    if (contains(key) && value(key).toString() == QLatin1String("true")) {
        zebLogDebug() << "ssh port forwarding is set for server " << server.host();
        result = true;
    }
    endGroup();
    return result;
}
