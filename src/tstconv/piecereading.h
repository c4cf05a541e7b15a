#pragma once

#include "questionfile/question.h"

#include <QByteArrayView>

#include <functional>

// A large question file read on all cores: in pieces, each cut after a line
// that may end a record. Where every piece reads without an error, each one
// began where a record begins (the one before it ended with a whole record),
// so its questions are the file's own, in the file's order.
namespace tstconv {

// Hands each question of the file's bytes to take, in the file's order, and
// gives true. False where the file is to be read whole instead: a small one,
// or one with a piece that has an error, after whose questions none is handed.
bool readInPieces(QByteArrayView bytes, const std::function<void(questionfile::Question&&)>& take);

}  // namespace tstconv
