#pragma once

#include <QString>

#include <optional>
#include <set>

// The right answer as teachers write it, by the options' letters or
// numbers: "Б", "B", "2", "A, C", "AC", "1;3".
namespace formats {

// The letters a list of options is labelled with, where known.
enum class Alphabet { Unknown, Latin, Russian };

// The options (from 0) the key names. With the options' alphabet known, a
// letter of the other alphabet that looks the same (Russian В for Latin B)
// is taken as the one the teacher sees; else Latin A to F and Russian А to Е
// count alike. Nothing when a part of the key names no option.
std::optional<std::set<int>> answerKey(const QString& key, Alphabet alphabet = Alphabet::Unknown);

// The label of option index (from 0) in the alphabet: "Б", "B", or "2".
QString optionLabel(int index, Alphabet alphabet);

}  // namespace formats
