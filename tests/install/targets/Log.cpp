// zeb::Log alone: a line logged to a model.
#include "zebAllHeaders.h"

int main()
{
    zebLogModel model;
    zebLogger::instance().attachModel(&model);
    zebLogInfo() << "logged" << 1;
    zebLogger::instance().detachModel(&model);
    return model.rowCount() == 1 && !zebLogPath().isEmpty() ? 0 : 1;
}
