#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Questions as the other formats hold them, between their readers and writers
// and the question file: the text in paragraphs, every option's weight, the
// pictures as bytes.
namespace formats {

// A picture carried by a question: a file name of its own and its bytes.
// A picture the text only names (an <img> of GIFT's HTML) has no bytes yet:
// source is the name as written, to be looked up beside the input.
struct Picture {
    QString name;
    QByteArray bytes;
    QString source{};

    friend bool operator==(const Picture&, const Picture&) = default;
};

// One answer option. value is a fraction of the top grade (1 for 100 %) or,
// where the question's scores are points, the score itself.
struct ItemOption {
    QString text;
    double value = 0;

    friend bool operator==(const ItemOption&, const ItemOption&) = default;
};

// One question of another format.
struct Item {
    int number = 0;  // its place in the input, from 1
    QString name;    // empty where the format gives it none
    QString text;    // plain text, "\n" between paragraphs
    std::vector<ItemOption> options;
    bool points = false;      // the values are scores, not fractions
    double defaultGrade = 0;  // the grade of the whole question, 0 where none is given
    std::vector<Picture> pictures;
    QString picturePath;  // a picture named by its path, taken as it is (spreadsheets)
    QString place;        // where the input holds it, for the report: "Лист1!D14", "¶12", "7"
    QString refusal;      // why the question cannot become a choice of the question file
    QStringList notes;    // what reading it changed or left out, for the report
    // The question field's lines of text, where they were laid out as it was read.
    std::optional<QStringList> lines;

    friend bool operator==(const Item&, const Item&) = default;
};

// What a reader makes of a file: its questions, or why the file cannot be read.
struct Reading {
    std::vector<Item> items;
    QString error;
};

}  // namespace formats
