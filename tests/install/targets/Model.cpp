// zeb::Model alone: the view factory, and a view told a head position of
// the math templates.
#include "zebAllHeaders.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zebAbstractView view;
    view.setHeadPosition(zebDeprecated::zebVector3D<double>(0, 1, 2));
    return zebAbstractViewFactory::instance()->viewNames().isEmpty() ? 0 : 1;
}
