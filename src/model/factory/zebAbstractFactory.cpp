#include "zebAbstractFactory.h"

#include <QCoreApplication>

zebAbstractFactory::zebAbstractFactory() : QObject(nullptr)
{
    // Without an application there is nothing to quit; connecting to a null
    // sender would only make Qt complain.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, SIGNAL(aboutToQuit()), this, SLOT(clear()));
}

zebAbstractFactory::~zebAbstractFactory() = default;

void zebAbstractFactory::clear()
{
}
