#include "scale.h"

#include "tstconv/formats/text.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace tstconv {
namespace {

// The least scale (up to largestScale) at which the fraction gives a whole
// score: the denominator of the first convergent of its continued fraction
// that is whole within the tolerance. So it takes a few steps whatever the
// fraction, where trying every scale would take thousands for each option.
std::optional<qint64> leastScaleOf(double fraction) {
    const double x = std::fabs(fraction);
    if (!std::isfinite(x)) {
        return std::nullopt;
    }
    double rest = x;
    qint64 k = 1;          // the denominator of the convergent
    qint64 previousK = 0;  // and of the one before
    for (int step = 0; step < 64; ++step) {
        if (formats::wholeNumber(x * static_cast<double>(k), static_cast<double>(k))) {
            return k;
        }
        const double part = rest - std::floor(rest);
        if (part < 1e-15) {
            return std::nullopt;
        }
        rest = 1 / part;
        const auto a = static_cast<qint64>(std::floor(rest));
        if (a > largestScale) {
            return std::nullopt;
        }
        const qint64 next = a * k + previousK;
        previousK = k;
        k = next;
        if (k > largestScale) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<qint32>> scoresAt(const formats::Item& item, double grade) {
    std::vector<qint32> scores;
    for (const formats::ItemOption& option : item.options) {
        const std::optional<qint64> whole =
            formats::wholeNumber(item.points ? option.value : option.value * grade, grade);
        if (!whole || *whole < std::numeric_limits<qint32>::min() ||
            *whole > std::numeric_limits<qint32>::max()) {
            return std::nullopt;
        }
        scores.push_back(static_cast<qint32>(*whole));
    }
    return scores;
}

std::optional<qint64> leastScale(const std::vector<const formats::Item*>& items) {
    qint64 scale = 1;
    for (const formats::Item* item : items) {
        for (const formats::ItemOption& option : item->options) {
            const std::optional<qint64> own = leastScaleOf(option.value);
            if (!own) {
                return std::nullopt;
            }
            scale = std::lcm(scale, *own);
            if (scale > largestScale) {
                return std::nullopt;
            }
        }
    }
    return scale;
}

}  // namespace tstconv
