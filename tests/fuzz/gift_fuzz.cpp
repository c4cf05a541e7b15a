// The GIFT reader on arbitrary bytes: no crash, no hang, and every choice
// question it reads is written back by the GIFT writer so that it reads the
// same again.
#include "fuzz_checks.h"

#include "tstconv/formats/gift.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // The [html] format's text goes through Qt's HTML reader, which wants an
    // application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_gift";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const formats::Reading reading = formats::readGift(bytes);
    std::vector<formats::Item> choices;
    for (formats::Item item : reading.items) {
        // The writer gets what the export lets through: at least 2 options,
        // not all of them right (GIFT has no choice question without a "~").
        const bool allRight =
            std::all_of(item.options.begin(), item.options.end(),
                        [](const formats::ItemOption& o) { return o.value == 1; });
        if (item.refusal.isEmpty() && item.options.size() >= 2 && !allRight) {
            item.number = static_cast<int>(choices.size()) + 1;
            choices.push_back(item);
        }
    }
    const formats::Reading again = formats::readGift(formats::writeGift(choices));
    require(again.error.isEmpty(), "what the writer writes is UTF-8");
    require(again.items.size() == choices.size(), "every question written reads back as one");
    for (size_t i = 0; i < choices.size(); ++i) {
        const formats::Item& before = choices[i];
        const formats::Item& after = again.items[i];
        require(after.refusal.isEmpty(), "a choice question stays one");
        require(after.text == before.text, "the text reads back");
        require(after.options.size() == before.options.size(), "every option reads back");
        for (size_t k = 0; k < before.options.size(); ++k) {
            require(after.options[k].text == before.options[k].text, "an option's text reads back");
            const double a = after.options[k].value;
            const double b = before.options[k].value;
            require(std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)),
                    "an option's weight reads back");
        }
    }
    return 0;
}
