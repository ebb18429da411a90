// zeb::MathTemplates alone: the header-only vector templates.
#include "zebAllHeaders.h"

int main()
{
    const zebDeprecated::zebVector3D<double> v(3, 4, 0);
    return zebDeprecated::norm_func(v) == 5 ? 0 : 1;
}
