// zeb::Widgets alone: a tag and the log view.
#include "zebAllHeaders.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zebWidgetsLogView view;
    return zebWidgetsTag(QStringLiteral("maths"), 2).count() == 2 ? 0 : 1;
}
