#pragma once

#include "zebGuiExport.h"

#include <QByteArray>
#include <QUrl>

class zebUpdaterPrivate;

// Brings an installed application bundle up to date from an HTTPS server: it
// reads an XML version file, asks on the console whether to download and then
// to install the newer archive, checks the archive's Ed25519 signature and its
// entries, and unpacks it with tar into the folder that holds the bundle.
// The constructor only starts the work; the rest runs on the event loop.
class ZEBGUI_EXPORT zebUpdater
{
public:
    // Trusts the public key given when the toolkit was built
    // (ZEB_UPDATER_PUBLIC_KEY); without one nothing is ever installed.
    explicit zebUpdater(const QUrl &url);
    // Trusts publicKey: an Ed25519 public key as PEM or DER
    // (SubjectPublicKeyInfo, as `openssl pkey -pubout` writes it) or its 32 raw bytes.
    zebUpdater(const QUrl &url, const QByteArray &publicKey);
    ~zebUpdater();

private:
    Q_DISABLE_COPY(zebUpdater)
    friend class zebUpdaterPrivate;

    zebUpdaterPrivate *d;
};
