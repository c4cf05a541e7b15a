/*
 * Packs the caller's text, kind, buttons and escape rule into one request, adds a title chosen by
 * kind, and returns the host's answer unchanged.
 */
#include "messagedlg.h"

namespace {

QString titleOf(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtError:
            return QStringLiteral("Error");
        case TMsgDlgType::mtInformation:
            return QStringLiteral("Information");
        case TMsgDlgType::mtConfirmation:
            return QStringLiteral("Confirm");
    }
    // Reached only by a value outside the cases above; its dialog gets an empty title.
    return {};
}

}  // namespace

TModalResult MessageDlg(DialogHost& dialogs, const QString& text, TMsgDlgType kind,
                        const QList<TMsgDlgBtn>& buttons, TEscape escape) {
    MessageRequest request;
    request.kind = kind;
    request.title = titleOf(kind);
    request.text = text;
    request.buttons = buttons;
    request.escape = escape;
    return dialogs.showMessage(request);
}
