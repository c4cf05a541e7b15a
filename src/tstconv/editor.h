#pragma once

#include <QString>

// The teacher's text editor, as terminal programs find it: $VISUAL, then
// $EDITOR, then Debian's `editor`.
namespace tstconv {

// The editor's command, as the environment gives it.
QString editorCommand();

// Runs the editor on the file in the terminal the tool runs in and waits for
// it to end. The command runs as git runs $EDITOR: the shell reads the
// command (so it may hold options and quotes), and the file goes to it as an
// argument of its own, which the shell never reads. Empty when the editor
// ended well; else what went wrong.
QString runEditor(const QString& command, const QString& file);

}  // namespace tstconv
