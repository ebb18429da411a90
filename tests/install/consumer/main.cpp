// A small application built against the installed toolkit only.
#include <zebArray.h>
#include <zebDistributedMessage.h>
#include <zebLog.h>
#include <zebLogModel.h>
#include <zebMetaType.h>
#include <zebAbstractViewFactory.h>
#include <zebDeprecatedMatrix.h>
#include <zebNumeric.h>
#include <zebTag.h>
#include <zebVrScreen.h>
#include <zebWidgetsTag.h>

#include <QBuffer>
#include <QCoreApplication>

#include <cstdio>

// Returns 0 when each client check passes, or 1 to 3 for the one that failed; main() adds 10, so
// these exit codes stay apart from its own 1 to 8.
int checkVrClients();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zebLogModel model;
    zebLogger::instance().attachModel(&model);
    zebLogInfo() << "consumer" << 1;
    // Detached before the count, so later log lines add no rows and the logger is done with this
    // stack object before main() returns.
    zebLogger::instance().detachModel(&model);
    if (model.rowCount() != 1)
        return 1;

    zebArray<double> values;
    for (int i = 0; i < 20; ++i)
        values.append(i);
    // The loop appends 0 to 19, so the last index holds its own value.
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

    // The math templates, libzebMath, libzebModel, libzebVr, libzebGui and
    // libzebWidgets, each through its installed headers.
    const zebDeprecated::zebVector3D<double> a(3, 4, 0);
    // The length of (3, 4, 0) is sqrt(9 + 16 + 0) = 5, exact in a double, so a plain comparison
    // will do.
    if (zebDeprecated::norm_func(a) != 5 || !zebAlmostEqualUlps(1.0, 1.0, 0))
        return 5;
    if (!zebAbstractViewFactory::instance()->viewNames().isEmpty())
        return 6;
    const zebVrScreen screen(zebDeprecated::zebVector3D<double>(0, 0, 0), zebDeprecated::zebVector3D<double>(2, 0, 0),
                             zebDeprecated::zebVector3D<double>(0, 1, 0));
    // The first two points lie 2 apart along x; the range leaves room for rounding.
    if (screen.width() < 1.9 || screen.width() > 2.1)
        return 7;
    if (zebTag(QStringLiteral("physics"), 3).count() != 3 || zebWidgetsTag(QStringLiteral("maths"), 2).count() != 2)
        return 8;
    if (const int vr = checkVrClients())
        return 10 + vr;
    std::printf("consumer ran against the installed toolkit\n");
    return 0;
}
