// zeb::Gui alone: a tag, and the view layout with a view of zeb::Model.
#include "zebAllHeaders.h"

#include <zebAbstractView.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zebViewLayout layout;
    zebAbstractView view;
    emit layout.focused(&view);
    return zebTag(QStringLiteral("physics"), 3).count() == 3 && layout.root() ? 0 : 1;
}
