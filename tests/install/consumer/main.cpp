// A small application built against the installed toolkit only.
#include <zebArray.h>
#include <zebDistributedMessage.h>
#include <zebLog.h>
#include <zebLogModel.h>
#include <zebMetaType.h>

#include <QBuffer>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zebLogModel model;
    zebLogger::instance().attachModel(&model);
    zebLogInfo() << "consumer" << 1;
    zebLogger::instance().detachModel(&model);
    if (model.rowCount() != 1)
        return 1;

    zebArray<double> values;
    for (int i = 0; i < 20; ++i)
        values.append(i);
    if (values.size() != 20 || values.at(19) != 19)
        return 2;

    QObject object;
    const QVariant variant = zebMetaTypeHandler<QObject *, true>::variantFromValue(&object);
    if (!variant.isValid())
        return 3;

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    zebDistributedMessage status(zebDistributedMessage::STATUS, QString(), -1);
    if (status.send(&buffer) <= 0)
        return 4;
    std::printf("consumer ran against the installed toolkit\n");
    return 0;
}
