#include "qtdialoghost.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <map>

namespace {

// A message box that places itself in the middle of the screen, whatever
// window is active.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize frame = frameGeometry().size();
            move(screen->availableGeometry().center() -
                 QPoint(frame.width() / 2, frame.height() / 2));
        }
    }
};

QMessageBox::Icon iconOf(TMsgDlgType kind) {
    switch (kind) {
        case TMsgDlgType::mtError:
            return QMessageBox::Critical;
        case TMsgDlgType::mtInformation:
            return QMessageBox::Information;
        case TMsgDlgType::mtConfirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct ButtonFace {
    QString caption;
    QMessageBox::ButtonRole role;
    TModalResult result;
};

ButtonFace faceOf(TMsgDlgBtn button) {
    switch (button) {
        case TMsgDlgBtn::mbOK:
            return {QStringLiteral("OK"), QMessageBox::AcceptRole, TModalResult::mrOk};
        case TMsgDlgBtn::mbYes:
            return {QStringLiteral("&Yes"), QMessageBox::YesRole, TModalResult::mrYes};
        case TMsgDlgBtn::mbNo:
            return {QStringLiteral("&No"), QMessageBox::NoRole, TModalResult::mrNo};
        case TMsgDlgBtn::mbCancel:
            return {QStringLiteral("Cancel"), QMessageBox::RejectRole, TModalResult::mrCancel};
    }
    return {};
}

// Esc takes Cancel where there is one, else No, else the single OK.
TMsgDlgBtn escapeButtonOf(const QList<TMsgDlgBtn>& buttons) {
    for (TMsgDlgBtn preferred : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}) {
        if (buttons.contains(preferred)) {
            return preferred;
        }
    }
    return buttons.isEmpty() ? TMsgDlgBtn::mbOK : buttons.back();
}

void showPreview(QLabel* preview, const QString& path) {
    const QPixmap picture(path);
    if (picture.isNull()) {
        preview->setText(QStringLiteral("No preview"));
    } else {
        preview->setPixmap(picture.scaled(preview->contentsRect().size(), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    }
}

// A pane beside the file list that shows the selected picture, from the one
// the dialog opens with on.
void addPreview(QFileDialog& dialog, const QString& initialPath) {
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("picturePreview"));
    preview->setFixedSize(180, 180);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    }
    showPreview(preview, initialPath);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { showPreview(preview, path); });
}

// Gives the focus back to the window that was active before a dialog: without
// a window manager (Xvfb) nothing else would.
class ReactivateAfter {
public:
    ReactivateAfter() : window_(QApplication::activeWindow()) {}
    ~ReactivateAfter() {
        if (window_ && window_->isVisible()) {
            window_->activateWindow();
        }
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

QList<FileFilterEntry> parseFileFilter(const QString& filter) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<FileFilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts.at(i);
        QString base = name;
        base.remove(trailingPatterns);
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries.append({name, base + QStringLiteral(" (") + patterns + QLatin1Char(')')});
    }
    return entries;
}

TModalResult QtDialogHost::showMessage(const MessageRequest& request) {
    const ReactivateAfter reactivate;
    CentredMessageBox box(iconOf(request.kind), request.title, request.text);
    box.setWindowModality(Qt::ApplicationModal);
    std::map<QAbstractButton*, TModalResult> results;
    const TMsgDlgBtn escape = escapeButtonOf(request.buttons);
    for (TMsgDlgBtn button : request.buttons) {
        const ButtonFace face = faceOf(button);
        QPushButton* added = box.addButton(face.caption, face.role);
        results[added] = face.result;
        if (button == request.buttons.front()) {
            box.setDefaultButton(added);
        }
        if (button == escape) {
            box.setEscapeButton(added);
        }
    }
    box.exec();
    const auto chosen = results.find(box.clickedButton());
    return chosen == results.end() ? TModalResult::mrNone : chosen->second;
}

FileDialogAnswer QtDialogHost::showFileDialog(const FileDialogRequest& request) {
    const ReactivateAfter reactivate;
    QFileDialog dialog(nullptr, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::ApplicationModal);
    const QList<FileFilterEntry> entries = parseFileFilter(request.filter);
    QStringList qtFilters;
    for (const FileFilterEntry& entry : entries) {
        qtFilters.append(entry.qtFilter);
    }
    if (!qtFilters.isEmpty()) {
        dialog.setNameFilters(qtFilters);
        dialog.selectNameFilter(qtFilters.first());
        // Qt shows its own spelling of the patterns; the author sees ours.
        if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < combo->count() && i < entries.size(); ++i) {
                combo->setItemText(i, entries.at(i).name);
            }
        }
    }
    if (request.kind == FileDialogKind::OpenPicture) {
        addPreview(dialog, request.fileName);
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {true, dialog.selectedFiles().first()};
}
