// zeb::Math alone: comparisons and the math array.
#include "zebAllHeaders.h"

int main()
{
    zebMathArray<double> values(8, 1.5);
    return values.size() == 8 && zebAlmostEqualUlps(values.at(7), 1.5, 0) ? 0 : 1;
}
