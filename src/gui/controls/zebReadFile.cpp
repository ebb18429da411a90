/*
 * Reads a file whole and decodes it, giving a null string when it cannot be opened.
 */
#include "zebReadFile.h"

#include <QDebug>
#include <QFile>

QString zebReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to read file" << path;
        return QString();
    }
    const QByteArray bytes = file.readAll();
    // The search for the zero byte is bounded by the array's size.
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}
