#pragma once

// Keeps out of the output the notes of a platform plugin that cannot do some
// window operation ("This plugin does not support raise()"): the offscreen
// platform writes one on nearly every page change. Other messages pass.
void silencePlatformNotes();
