#pragma once

#include <QMap>
#include <QString>

// Writes the source files of one kind of a new concept ("abstraction",
// "plugin" or "node") into a folder of their own below targetPath, from the
// program's templates with every placeholder key replaced by its value.
// Refuses (false, nothing written) an empty or missing target, names that
// do not make a C++ identifier or are keywords, a namespace or a custom base
// that is no (::-qualified) name, and files that already exist; never
// overwrites. A kind's files are written all together or not at all.
bool generate(QString kind, QMap<QString, QString> placeholders, QString targetPath);

// Why generating a kind is refused or failed: the placeholder key at fault
// (empty when it is the target folder or the files in it) and the reason,
// in words for the person who typed the values. A null reason means none.
struct zebConceptRefusal
{
    QString key;
    QString reason;

    bool isNull() const { return reason.isNull(); }
};

// What generate() would refuse for this kind, without writing anything.
zebConceptRefusal zebConceptCheck(const QString &kind, const QMap<QString, QString> &placeholders,
                                  const QString &targetPath);

// generate(), telling why it refused or failed.
zebConceptRefusal zebConceptGenerate(const QString &kind, const QMap<QString, QString> &placeholders,
                                     const QString &targetPath);
