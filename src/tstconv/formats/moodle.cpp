/*
 * Checks questions and scores against what Moodle accepts. One table of reduced fractions from -1
 * to 1 serves both the exact test and the rounding to the nearest entry, so the two agree on what
 * is allowed. The item checks only inspect the question and leave it unchanged.
 */
#include "moodle.h"

#include "tstconv/formats/text.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace formats {
namespace {

const std::vector<std::pair<int, int>>& moodleFractions() {
    static const std::vector<std::pair<int, int>> list = [] {
        std::vector<std::pair<int, int>> made;
        auto add = [&](int p, int q) {
            // The gcd is never negative, so the sign stays in p: -4/6 becomes -2/3, and every 0/q
            // becomes 0/1, kept once.
            const int g = std::gcd(p, q);
            const std::pair<int, int> reduced{p / g, q / g};
            if (std::find(made.begin(), made.end(), reduced) == made.end()) {
                made.push_back(reduced);
            }
        };
        for (int q : {1, 2, 3, 4, 5, 6, 10}) {
            for (int p = -q; p <= q; ++p) {
                add(p, q);
            }
        }
        // Only one part of these is added: 1/7 is listed, 2/7 is not.
        for (int q : {7, 8, 9, 10, 20}) {
            add(1, q);
            add(-1, q);
        }
        return made;
    }();
    return list;
}

}  // namespace

bool isMoodleFraction(qint64 s, qint64 m) {
    // Cross-multiplying keeps s/m exact: 2 of 6 matches 1/3, since 2 * 3 == 1 * 6.
    return std::any_of(moodleFractions().begin(), moodleFractions().end(),
                       [&](const auto& f) { return s * f.second == qint64{f.first} * m; });
}

double nearestMoodleFraction(double value) {
    double best = 0;
    for (const auto& [p, q] : moodleFractions()) {
        const double f = static_cast<double>(p) / q;
        // Values beyond the ends give -1 or 1; a tie keeps the earlier entry.
        if (std::fabs(f - value) < std::fabs(best - value)) {
            best = f;
        }
    }
    return best;
}

QString moodleRefusal(const Item& item) {
    for (const ItemOption& option : item.options) {
        if (option.text.trimmed().isEmpty()) {
            return QCoreApplication::translate(
                "convert", "an option has no text, and Moodle drops such options");
        }
    }
    // Empty means no objection, also for an item without options.
    return QString();
}

bool moodleTrimsBlanks(const Item& item) {
    return hasOuterBlanks(item.text) ||
           std::any_of(item.options.begin(), item.options.end(),
                       [](const ItemOption& option) { return hasOuterBlanks(option.text); });
}

}  // namespace formats
