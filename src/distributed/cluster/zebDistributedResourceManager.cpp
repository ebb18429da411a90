/*
 * Provides the common steps for handing jobs to a batch system through its command-line programs.
 * A JSON submission document becomes a map, its entries become command arguments, the command is
 * run, and the resulting job id is recorded in m_submitted. That set decides which jobs may be
 * deleted, and submittedJobsChanged is emitted after it changes. A wrapper script made for an
 * application lives from appendJobProgram() until runSubmission() removes it, so the two must be
 * used as a pair.
 */
#include "zebDistributedResourceManager.h"

#include "zebDistributedBatchCommand.h"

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

QStringList zebDistributedResourceManager::submittedJobs() const
{
    QStringList jobs(m_submitted.cbegin(), m_submitted.cend());
    // Sorted so that the result does not depend on the order of the container.
    jobs.sort();
    return jobs;
}

void zebDistributedResourceManager::adoptSubmittedJobs(const QStringList &jobs)
{
    const int before = m_submitted.size();
    for (const QString &job : jobs) {
        if (!job.isEmpty())
            m_submitted.insert(job);
    }
    // Comparing sizes is enough because the loop only adds: known and empty ids leave the size
    // alone and cause no signal.
    if (m_submitted.size() != before)
        emit submittedJobsChanged();
}

// Does nothing here, so the id of an ended job stays in m_submitted.
void zebDistributedResourceManager::jobEnded(const QString &)
{
}

bool zebDistributedResourceManager::parseSubmitDocument(const QString &input, QVariantMap *document)
{
    const QJsonDocument json = QJsonDocument::fromJson(input.toUtf8());
    // A valid JSON array is refused too, as the callers look entries up by key. On failure the
    // document is left untouched.
    if (json.isNull() || !json.isObject()) {
        zebLogWarn() << "Error while parsing JSON document: not a json object" << input;
        return false;
    }
    *document = json.object().toVariantMap();
    return true;
}

QString zebDistributedResourceManager::absoluteApplication(const QString &application)
{
    // Relative paths are resolved against the directory of the running program, not the working
    // directory: "bin/solve" under "/opt/zeb" gives "/opt/zeb/bin/solve".
    if (QFileInfo(application).isRelative())
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + application;
    return application;
}

QString zebDistributedResourceManager::writeWrapperScript(const QString &application)
{
    // QTemporaryFile replaces the XXXXXX with a unique part, so simultaneous submissions do not
    // overwrite each other's script.
    QTemporaryFile script(QCoreApplication::applicationDirPath() + QLatin1Char('/') + wrapperScriptName()
                          + QStringLiteral("-XXXXXX.sh"));
    // The file must outlive this local object, so whoever receives the name has to delete it.
    script.setAutoRemove(false);
    if (!script.open()) {
        zebLogWarn() << "unable to open script for writing" << script.fileTemplate() << script.errorString();
        return QString();
    }
    const QByteArray text = "#!/bin/bash\n" + absoluteApplication(application).toUtf8();
    // A short write, a failed flush or refused permissions each count as failure. The owner needs
    // the execute right to run the script.
    const bool written = script.write(text) == text.size() && script.flush()
        && script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    script.close();
    if (!written) {
        zebLogWarn() << "unable to open script for writing" << script.fileName() << script.errorString();
        // Automatic removal is off, so a half-written script has to be deleted by hand.
        QFile::remove(script.fileName());
        return QString();
    }
    return script.fileName();
}

bool zebDistributedResourceManager::appendJobProgram(const QVariantMap &document, QStringList *arguments,
                                                     QString *wrapper)
{
    // A script wins when both entries are present, and wrapper is then left as it was, so nothing
    // is deleted later.
    if (document.contains(QStringLiteral("script"))) {
        *arguments << document.value(QStringLiteral("script")).toString();
    } else if (document.contains(QStringLiteral("application"))) {
        *wrapper = writeWrapperScript(document.value(QStringLiteral("application")).toString());
        if (wrapper->isEmpty())
            return false;
        *arguments << *wrapper;
    } else {
        zebLogError() << "no script and no application";
        return false;
    }
    return true;
}

void zebDistributedResourceManager::appendQueue(const QVariantMap &document, QStringList *arguments)
{
    if (document.contains(QStringLiteral("queue")))
        *arguments << QStringLiteral("-q") << document.value(QStringLiteral("queue")).toString();
}

void zebDistributedResourceManager::appendOptions(const QVariantMap &document, QStringList *arguments)
{
    if (document.contains(QStringLiteral("options")))
        *arguments << zebDistributedBatchCommand::splitOptions(document.value(QStringLiteral("options")).toString());
}

bool zebDistributedResourceManager::runSubmission(zebDistributedBatchCommand &command, const QString &wrapper)
{
    const bool ran = command.run(true);
    // Removed before the outcome is examined, so a failed submission leaves no script behind
    // either.
    if (!wrapper.isEmpty())
        QFile::remove(wrapper);
    if (!ran)
        return false;
    zebLogDebug() << command.output();
    return true;
}

bool zebDistributedResourceManager::acceptJobId(const QString &jobid, const char *message, const QString &output)
{
    // An empty id means that none was found in the output, which is logged to show why.
    if (jobid.isEmpty()) {
        zebLogError() << message << output;
        return false;
    }
    m_submitted.insert(jobid);
    emit submittedJobsChanged();
    return true;
}

bool zebDistributedResourceManager::deleteSubmittedJob(const QString &program, const QString &name,
                                                       const QString &jobid)
{
    // Only recorded ids are passed on, so jobs that were neither submitted nor adopted here cannot
    // be deleted.
    if (!m_submitted.contains(jobid)) {
        zebLogError() << "Unknown job to delete" << jobid;
        return false;
    }
    zebDistributedBatchCommand command(program, {jobid});
    command.setMessages(QStringLiteral("Unable to launch ") + name + QStringLiteral(" command"),
                        QStringLiteral("Unable to complete ") + name + QStringLiteral(" command"),
                        QStringLiteral("Error running ") + name + QStringLiteral(" :"));
    // On failure the id stays recorded, so the deletion can be tried again.
    if (!command.run(true))
        return false;
    zebLogDebug() << command.output();
    m_submitted.remove(jobid);
    emit submittedJobsChanged();
    return true;
}
