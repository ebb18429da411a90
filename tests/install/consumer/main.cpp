#include <zebLog.h>
#include <zebLogModel.h>

int main()
{
    zebLogModel model;
    zebLogger::instance().attachModel(&model);
    zebLogInfo() << "consumer" << 1;
    zebLogger::instance().detachModel(&model);
    return model.rowCount() == 1 ? 0 : 1;
}
