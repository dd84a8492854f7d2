/*
 * MulDiv multiplies in 64 bits, then divides the magnitudes with rounding and reapplies the sign.
 */
#include "platform/dialog/DialogTypes.h"

#include <limits>

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    std::int64_t product = static_cast<std::int64_t>(nNumber) * nNumerator;
    std::int64_t divisor = nDenominator;
    const bool bNegative = (product < 0) != (divisor < 0);
    product = product < 0 ? -product : product;
    divisor = divisor < 0 ? -divisor : divisor;
    // Adding half the divisor rounds halves away from zero: MulDiv(5, 1, 2) = (5+1)/2 = 3 and
    // MulDiv(-5, 1, 2) = -3. A quotient above INT_MAX returns -1.
    const std::int64_t quotient = (product + divisor / 2) / divisor;
    if (quotient > std::numeric_limits<int>::max()) return -1;
    return static_cast<int>(bNegative ? -quotient : quotient);
}
