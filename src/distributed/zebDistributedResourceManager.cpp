/*
 * Turns submit documents into variant maps and applications into shell scripts for the
 * batch-system adapters derived from this class. The helpers keep no state between calls.
 * writeWrapperScript() passes its command through absoluteApplication(), so a relative program
 * does not depend on the directory the job starts in.
 */
#include "zebDistributedResourceManager.h"

#include <zebLog.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

zebDistributedResourceManager::zebDistributedResourceManager()
    : QObject(nullptr)
{
}

zebDistributedResourceManager::~zebDistributedResourceManager() = default;

QString zebDistributedResourceManager::wrapperScriptName()
{
    return QStringLiteral("zebDistributedServerScript");
}

bool zebDistributedResourceManager::parseSubmitDocument(const QString &input, QVariantMap *document)
{
    // Malformed text gives a null document and an array such as [1] is no object; both leave
    // *document untouched.
    const QJsonDocument json = QJsonDocument::fromJson(input.toUtf8());
    if (json.isNull() || !json.isObject()) {
        zebLogWarn() << "Error while parsing JSON document: not a json object" << input;
        return false;
    }
    *document = json.object().toVariantMap();
    return true;
}

QString zebDistributedResourceManager::absoluteApplication(const QString &application)
{
    // The start of the text decides, so arguments may follow: with the server in /opt/bin, "render
    // -x" becomes "/opt/bin/render -x".
    if (QFileInfo(application).isRelative())
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + application;
    return application;
}

QString zebDistributedResourceManager::writeWrapperScript(const QString &application)
{
    QTemporaryFile script(QCoreApplication::applicationDirPath() + QLatin1Char('/') + wrapperScriptName()
                          + QStringLiteral("-XXXXXX.sh"));
    // The script must outlive this local object, whose destructor would otherwise delete it.
    script.setAutoRemove(false);
    if (!script.open()) {
        zebLogWarn() << "unable to open script for writing" << script.fileTemplate() << script.errorString();
        return QString();
    }
    const QByteArray text = "#!/bin/bash\n" + absoluteApplication(application).toUtf8();
    // A short write, a failed flush and a failed permission change all count as failure, and the
    // partial script is removed below.
    const bool written = script.write(text) == text.size() && script.flush()
        && script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    script.close();
    if (!written) {
        zebLogWarn() << "unable to open script for writing" << script.fileName() << script.errorString();
        QFile::remove(script.fileName());
        return QString();
    }
    return script.fileName();
}
