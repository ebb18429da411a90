// zebConceptGenerator: a wizard that generates the abstraction, the plug-in
// and the node of a new concept into a chosen folder.
#include "zebConceptGenerator.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zebConceptGenerator wizard;
    wizard.show();
    return app.exec();
}
