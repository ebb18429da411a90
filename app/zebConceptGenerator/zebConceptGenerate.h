#pragma once

#include <QMap>
#include <QString>

// Writes the source files of one kind of a new concept ("abstraction",
// "plugin" or "node") into a folder of their own below targetPath, from the
// program's templates with every placeholder key replaced by its value.
// Refuses (false, nothing written) an empty or missing target, names that
// would leave it or do not make a C++ identifier, and files that already
// exist; never overwrites.
bool generate(QString kind, QMap<QString, QString> placeholders, QString targetPath);
