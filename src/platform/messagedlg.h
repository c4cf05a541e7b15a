#pragma once

#include "platform/dialoghost.h"

// A modal message dialog centred on the screen; its kind sets the icon and
// the title ("Error", "Information", "Confirm"). The result names the button
// chosen.
TModalResult MessageDlg(DialogHost& dialogs, const QString& text, TMsgDlgType kind,
                        const QList<TMsgDlgBtn>& buttons, TEscape escape = TEscape::escapeButton);
