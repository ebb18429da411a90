#pragma once

#include "zebGuiExport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class zebUpdater;

// The running update. It outlives its zebUpdater while a reply is still on
// its way, and deletes itself once the update has ended.
class ZEBGUI_EXPORT zebUpdaterPrivate : public QObject
{
    Q_OBJECT

public:
    zebUpdaterPrivate(const QUrl &url, const QByteArray &publicKey);
    ~zebUpdaterPrivate() override;

    static zebUpdaterPrivate *get(const zebUpdater *updater);

    void downl(const QUrl &url);
    void extract();

    // <0, 0, >0 as application version a is older, equal or newer than b:
    // dot-separated numbers, a missing part counts as 0, what follows the
    // numbers is compared as text.
    static int compareVersions(const QString &a, const QString &b);
    // Empty when every entry of the gzip-compressed tar archive in data is
    // safe to unpack into an empty folder, otherwise why it is not.
    static QString checkArchive(const uchar *data, qint64 size);
    // Empty when signature is a valid Ed25519 signature of data under
    // publicKey, otherwise why not.
    static QString verifySignature(const uchar *data, qint64 size, const QByteArray &signature,
                                   const QByteArray &publicKey);
    // The folder holding the application bundle whose executable this is
    // (<dir>/<Name>.app/Contents/MacOS/<exe>), empty when it lies elsewhere.
    static QString bundleParent(const QString &executable);

    QNetworkAccessManager *manager;
    QTemporaryFile *versionStore;
    QTemporaryFile *archiveStore;
    QUrl versionUrl;
    QUrl archiveUrl;

    QByteArray publicKey;
    int tarTimeout = 30000;
    // Set when the zebUpdater went away: the update then ends on its own and
    // takes this object with it.
    bool orphaned = false;
    bool ended = false;

signals:
    // Emitted once, when the update has ended, whatever the outcome.
    void finished();

public slots:
    void onRequestFinished(QNetworkReply *reply);

private slots:
    void onArchiveData();
    void onSignatureData();
    void onAboutToQuit();

private:
    bool checkedUrl(const QUrl &url);
    QNetworkReply *get(const QUrl &url);
    QString replyFault(QNetworkReply *reply) const;
    void handleVersionFile(QNetworkReply *reply);
    void archiveArrived();
    bool install(const QString &target);
    void end();

    QNetworkReply *versionReply = nullptr;
    QNetworkReply *archiveReply = nullptr;
    QNetworkReply *signatureReply = nullptr;
    bool archiveDone = false;
    bool signatureDone = false;
    QString archiveFault;
    QString signatureFault;
    QByteArray signature;
    bool archiveWriteFailed = false;
};
