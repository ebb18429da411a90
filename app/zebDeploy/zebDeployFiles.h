#pragma once

#include <QString>
#include <QStringList>

// Copies one file, never over an existing one; reports either outcome.
bool copyFilePrintStatus(const QString &from, const QString &to);
// Copies a directory tree, files before subdirectories at each level.
// Only regular files are copied. Symbolic links are copied as what they
// point to, wherever they lead; a link that leads back into the walk (or
// above its root) is reported and not entered, and devices, FIFOs and links
// to nowhere are passed over with a warning. Nothing is written through a
// link out of the destination.
void recursiveCopy(const QString &sourcePath, const QString &destinationPath);
// The bundle's executable, Contents/MacOS/<bundle base name>, or an empty string.
QString findAppBinary(const QString &appBundlePath);

void runInstallNameTool(const QStringList &options);
void changeIdentification(const QString &id, const QString &binaryPath);
void changeInstallName(const QString &oldName, const QString &newName, const QString &binaryPath);
// Strips local symbols of a copied binary unless stripping is disabled.
void runStrip(const QString &binaryPath);
