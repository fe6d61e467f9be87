// The main window's files: object position files opened and saved, the recent-files
// list, and files dropped on the window.
#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>

#include "app/ryxMain.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "storage/objectfile.h"

// ---------------------------------------------------------------------------
// Object position files

namespace {
QFileDialog *makeFileDialog(QWidget *owner, const char *name, const QString &title, QFileDialog::AcceptMode mode)
{
    auto *d = new QFileDialog(owner, title);
    d->setObjectName(QString::fromLatin1(name));
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(mode);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // "*" rather than "*.*": on this system a file needs no extension.
    d->setNameFilters({QStringLiteral("設定ファイル (*.ini)"), QStringLiteral("すべてのファイル (*)")});
    d->setDefaultSuffix(QStringLiteral("ini"));
    return d;
}
} // namespace

QFileDialog *TRYX::openDialog()
{
    if (!OpenDialog)
        OpenDialog = makeFileDialog(this, "OpenDialog", QStringLiteral("天体位置ファイルを開く"), QFileDialog::AcceptOpen);
    return OpenDialog;
}

QFileDialog *TRYX::saveDialog()
{
    if (!SaveDialog)
        SaveDialog = makeFileDialog(this, "SaveDialog", QStringLiteral("天体位置ファイルを保存"), QFileDialog::AcceptSave);
    // Each run starts in the data folder and proposes the file last opened or saved.
    SaveDialog->setDirectory(DataDir);
    SaveDialog->selectFile(m_saveFileName);
    return SaveDialog;
}

bool TRYX::OpenObjectFile(const QString &path)
{
    const std::optional<storage::ObjectRecord> o = storage::readObjectFile(path);
    if (!o)
        return false;
    m_model->setObject(storage::entryOf(*o));
    m_saveFileName = path;
    setCaption(platform::fileNamePart(path));
    AddRecentFile(path);
    return true;
}

void TRYX::SaveObjectFile(const QString &path)
{
    // A moving object is saved at its place of the date at saving.
    m_model->fixMovingRows();
    storage::writeObjectFile(path, storage::recordOf(m_model->object()));
    setCaption(platform::fileNamePart(path));
    AddRecentFile(path);
}

void TRYX::M_OpenClick()
{
    QFileDialog *dialog = openDialog();
    dialog->setDirectory(DataDir);
    // Every run starts with an empty name. selectFile() ignores an empty name, so the
    // dialog's own name field is cleared.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    if (OpenObjectFile(path))
        DataDir = platform::folderPart(path);
}

void TRYX::M_SaveClick()
{
    QFileDialog *dialog = saveDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    m_saveFileName = path;
    try {
        SaveObjectFile(path);
    } catch (const platform::IniWriteError &e) {
        platform::messageBox(this, QString::fromUtf8(e.what()), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    DataDir = platform::folderPart(path);
}

// ---------------------------------------------------------------------------
// Recent files and dropped files

int TRYX::RecentCount() const
{
    return Recent.count();
}

QString TRYX::RecentPaths(int slot) const
{
    return Recent.path(slot);
}

void TRYX::captionRecentItems()
{
    for (int i = 0; i < 5; ++i) {
        RecentItems[i]->setText(Recent.caption(i));
        RecentItems[i]->setVisible(i < Recent.count());
    }
}

void TRYX::AddRecentFile(const QString &path)
{
    Recent.add(path);
    captionRecentItems();
    M_Line4->setVisible(true);
}

void TRYX::OpenRecentFile(const QString &path, int slot)
{
    const QString p = path;
    if (platform::isExistingFile(p)) {
        OpenObjectFile(p);
        return;
    }
    // Something that is there but is no file (a FIFO, a device) is named as such.
    const QFileInfo info(p);
    const bool special = info.exists() && !info.isFile() && !info.isDir();
    const storage::ObjectFileRead notAFile{std::nullopt, platform::FileReadStatus::NotRegular};
    platform::messageBox(this, special ? storage::problemText(notAFile, p) : platform::fileNotFound,
                         QMessageBox::Critical, QMessageBox::Ok);
    Recent.drop(slot);
    captionRecentItems();
}

void TRYX::AcceptDroppedFiles(bool on)
{
    setAcceptDrops(on);
}

void TRYX::M_DDClick()
{
    M_DD->setChecked(!M_DD->isChecked());
    AcceptDroppedFiles(M_DD->isChecked());
}

namespace {
// A drop is always taken as a copy, whatever the source proposes: a move would let
// the file manager delete the very object file the user just dropped.
void acceptAsCopy(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
} // namespace

void TRYX::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        acceptAsCopy(event);
}

void TRYX::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        acceptAsCopy(event);
}

void TRYX::dropEvent(QDropEvent *event)
{
    // Only the first file of a drop counts.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    acceptAsCopy(event);
    const QString path = urls.first().toLocalFile();
    if (platform::isExistingFile(path))
        OpenObjectFile(path);
}

