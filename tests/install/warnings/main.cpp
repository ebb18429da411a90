// Built with -Wall -Wextra -Werror against the installed tree: every
// installed header, the log macros where users put them (unbraced under an
// if, an else, a loop), and a math array grown on the heap.
#include "zebEveryHeader.h"

#include <cstdio>

static int evaluations = 0;

static int evaluated()
{
    return ++evaluations;
}

int main()
{
    zebLogModel model;
    zebLogger::instance().attachModel(&model);
    zebLogger::instance().setLevel(zebLog::Info);
    for (int i = 0; i < 4; ++i) {
        if (i == 0)
            zebLogWarn() << "first" << evaluated();
        else if (i == 1)
            zebLogDebug() << "suppressed" << evaluated();
        else
            zebLogInfo() << "later" << evaluated();
        if (i == 3)
            zebLogError() << "last";
    }
    int rounds = 0;
    while (rounds < 2)
        zebLogInfo() << "round" << ++rounds;
    zebLogger::instance().detachModel(&model);
    // first, later twice, last, two rounds; the suppressed line evaluated nothing.
    if (model.rowCount() != 6 || evaluations != 3) {
        std::fprintf(stderr, "%d lines, %d evaluations\n", model.rowCount(), evaluations);
        return 1;
    }

    zebMathArray<double> values;
    for (int i = 0; i < 100; ++i)
        values.append(i);
    return values.size() == 100 && values.at(99) == 99 ? 0 : 2;
}
