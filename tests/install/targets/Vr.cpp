// zeb::Vr alone: a screen of the math templates, and a head recognizer
// redrawing a view of zeb::Model.
#include "zebAllHeaders.h"

#include <QCoreApplication>

namespace {
class countingView : public zebAbstractView
{
public:
    int updates = 0;
    void update() override { ++updates; }
};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const zebVrScreen screen(zebDeprecated::zebVector3D<double>(0, 0, 0), zebDeprecated::zebVector3D<double>(2, 0, 0),
                             zebDeprecated::zebVector3D<double>(0, 1, 0));
    countingView view;
    zebVrHeadRecognizer head;
    head.setView(&view);
    head.onMoved();
    return view.updates == 1 && screen.width() > 1.9 && screen.width() < 2.1 ? 0 : 1;
}
