#include "openfiledialog.h"

#include "platform/picturepreview.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int previewSide = 180;
// The longest path the path box shows whole, in average characters.
constexpr int pathCharacters = 60;

// The parts of Qt's file dialog that this one adjusts, by their names there.
template <typename Widget>
Widget* partOf(const QFileDialog& dialog, const char* name) {
    return dialog.findChild<Widget*>(QLatin1String(name));
}

// Wildcards, as an open dialog takes them in a typed name.
bool hasWildcards(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// Widens a column of the detail view to show the widest of samples whole.
void fitColumn(QTreeView& details, int column, const QStringList& samples) {
    const QFontMetrics metrics = details.fontMetrics();
    int wanted = 0;
    for (const QString& sample : samples) {
        wanted =
            std::max(wanted, metrics.horizontalAdvance(sample) + 2 * metrics.averageCharWidth());
    }
    QHeaderView* header = details.header();
    if (header->count() > column && header->sectionSize(column) < wanted) {
        header->resizeSection(column, wanted);
    }
}

// The kinds the detail view names for files of the given patterns ("*.bmp"),
// and for plain and empty files, as the system's types describe them.
QStringList kindNames(const QStringList& patterns) {
    const QMimeDatabase types;
    QStringList names{types.mimeTypeForName(QStringLiteral("text/plain")).comment(),
                      types.mimeTypeForName(QStringLiteral("application/x-zerosize")).comment()};
    for (const QString& pattern : patterns) {
        names.append(types
                         .mimeTypeForFile(QStringLiteral("a") + pattern.mid(1),
                                          QMimeDatabase::MatchExtension)
                         .comment());
    }
    return names;
}

// The detail view's sizes, kinds and times whole: Qt sizes those columns for
// shorter texts than its own in many locales.
void fitColumns(QTreeView& details, const QStringList& patterns) {
    constexpr int sizeColumn = 1;
    constexpr int kindColumn = 2;
    constexpr int dateColumn = 3;
    const QLocale locale = QLocale::system();
    fitColumn(details, sizeColumn, {locale.formattedDataSize(1023 * 1024 + 1023)});
    fitColumn(details, kindColumn, kindNames(patterns));
    fitColumn(
        details, dateColumn,
        {locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat)});
}

// The patterns of a Qt name filter: "All (*.bmp *.ico)" gives *.bmp, *.ico.
QStringList patternsOf(const QString& qtFilter) {
    const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
    return qtFilter.mid(open + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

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

OpenFileDialog::OpenFileDialog(const FileDialogRequest& request)
    : QFileDialog(nullptr, request.title), kind_(request.kind) {
    setOption(QFileDialog::DontUseNativeDialog);
    // A question file need not exist yet; a picture must. Qt's dialog then
    // keeps itself open with its own message for a name that is not there.
    setFileMode(kind_ == FileDialogKind::OpenPicture ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowModality(Qt::ApplicationModal);
    setFilterEntries(request.filter);
    if (kind_ == FileDialogKind::OpenPicture) {
        addPreview();
    }
    if (!request.fileName.isEmpty()) {
        selectFile(request.fileName);
    }
    if (preview_) {
        previewSelection();
    }
}

void OpenFileDialog::setFilterEntries(const QString& filter) {
    const QList<FileFilterEntry> entries = parseFileFilter(filter);
    if (entries.isEmpty()) {
        return;
    }
    QStringList qtFilters;
    for (const FileFilterEntry& entry : entries) {
        qtFilters.append(entry.qtFilter);
        patterns_.append(patternsOf(entry.qtFilter));
    }
    setNameFilters(qtFilters);
    selectNameFilter(qtFilters.first());
    // Qt shows its own spelling of the patterns; the author sees ours.
    if (auto* combo = partOf<QComboBox>(*this, "fileTypeCombo")) {
        for (int i = 0; i < combo->count() && i < entries.size(); ++i) {
            combo->setItemText(i, entries.at(i).name);
        }
    }
}

// The pane goes beside the list only, so the path, name and filter rows keep
// their whole width; the dialog grows by the pane's width when it is shown.
void OpenFileDialog::addPreview() {
    preview_ = new PicturePreview(this);
    preview_->setObjectName(QStringLiteral("picturePreview"));
    preview_->setFixedSize(previewSide, previewSide);
    preview_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The selection moves by a click, by keys or by a typed name, which Qt
    // selects in the list as it is typed (or leaves nothing selected). The
    // current file changes before the selection follows it: that one waits
    // for the event loop.
    if (auto* list = partOf<QListView>(*this, "listView")) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &OpenFileDialog::previewSelection);
    }
    connect(this, &QFileDialog::currentChanged, this, &OpenFileDialog::previewSelection,
            Qt::QueuedConnection);
    connect(this, &QFileDialog::directoryEntered, this, &OpenFileDialog::previewSelection,
            Qt::QueuedConnection);

    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* splitter = partOf<QSplitter>(*this, "splitter");
    const int index = grid && splitter ? grid->indexOf(splitter) : -1;
    if (index < 0) {
        return;
    }
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(splitter);
    auto* beside = new QHBoxLayout;
    beside->addWidget(splitter, 1);
    beside->addWidget(preview_, 0, Qt::AlignTop);
    grid->addLayout(beside, row, column, rowSpan, columnSpan);
}

void OpenFileDialog::previewSelection() { preview_->showPicture(selectedFiles().value(0)); }

void OpenFileDialog::accept() {
    if (filterByTypedPatterns() || refuseMissingPicture()) {
        return;
    }
    QFileDialog::accept();
}

// "*.png", "pictures/*.bmp;*.ico": the list shows the files that match, in
// the folder named, until another filter entry is chosen. A file that bears
// such a name is taken as it is.
bool OpenFileDialog::filterByTypedPatterns() {
    auto* name = partOf<QLineEdit>(*this, "fileNameEdit");
    auto* model = findChild<QFileSystemModel*>();
    const QString typed = name ? name->text().trimmed() : QString();
    if (!model || !hasWildcards(typed) || QFileInfo::exists(directory().filePath(typed))) {
        return false;
    }
    const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        setDirectory(directory().filePath(typed.left(slash + 1)));
    }
    model->setNameFilters(typed.mid(slash + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    return true;
}

// A picture is a regular file that is there: a name that is not, or that
// names a pipe or a device, keeps the dialog open with Qt's own message
// (the list shows neither). Folders Qt opens itself.
bool OpenFileDialog::refuseMissingPicture() {
    if (kind_ != FileDialogKind::OpenPicture) {
        return false;
    }
    const QString chosen = selectedFiles().value(0);
    const QFileInfo info(chosen);
    if (chosen.isEmpty() || info.isDir() || isRegularFile(chosen)) {
        return false;
    }
    QMessageBox message(QMessageBox::Warning, windowTitle(),
                        QFileDialog::tr("%1\nFile not found.\nPlease verify the "
                                        "correct file name was given.")
                            .arg(info.fileName()),
                        QMessageBox::Ok, this);
    message.setTextFormat(Qt::PlainText);
    message.exec();
    // Qt's model lists a typed name that its filter hides where the name was
    // looked up before the folder's listing came; its filters set anew hide it.
    if (auto* model = findChild<QFileSystemModel*>()) {
        model->setNameFilters(model->nameFilters());
    }
    return true;
}

void OpenFileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    if (!widened_) {
        widened_ = true;
        widenToContent();
    }
}

// Qt opens its dialog at one size whatever it shows. This one grows, once,
// until the filter entries and the columns of the detail view fit and the
// path box holds a long path.
void OpenFileDialog::widenToContent() {
    int missing = 0;
    if (auto* types = partOf<QComboBox>(*this, "fileTypeCombo")) {
        missing = std::max(missing, types->sizeHint().width() - types->width());
    }
    if (auto* path = partOf<QComboBox>(*this, "lookInCombo")) {
        const int wanted = path->fontMetrics().averageCharWidth() * pathCharacters;
        missing = std::max(missing, wanted - path->width());
    }
    auto* details = partOf<QTreeView>(*this, "treeView");
    auto* views = partOf<QStackedWidget>(*this, "stackedWidget");
    if (details && views) {
        fitColumns(*details, patterns_);
        const int columns = details->header()->length() +
                            details->verticalScrollBar()->sizeHint().width() +
                            2 * details->frameWidth();
        missing = std::max(missing, columns - views->width());
    }
    if (missing > 0) {
        const QScreen* screen = this->screen();
        const int room = screen ? screen->availableGeometry().width() : width() + missing;
        resize(std::min(width() + missing, room), height());
    }
}
