#include "storage/filetext.h"

namespace storage {

QString readStatusText(platform::FileReadStatus status, const QString &path, const QString &kind, qint64 maxBytes)
{
    switch (status) {
    case platform::FileReadStatus::Ok:
        break;
    case platform::FileReadStatus::Missing:
        return QStringLiteral("ファイルが見つかりません: %1").arg(path);
    case platform::FileReadStatus::NotRegular:
        return QStringLiteral("通常のファイルではありません（フォルダーやデバイスなど）: %1").arg(path);
    case platform::FileReadStatus::TooLarge:
        return QStringLiteral("ファイルが大きすぎます（%1は %2 MiB まで）: %3")
            .arg(kind)
            .arg(maxBytes / (1024 * 1024))
            .arg(path);
    case platform::FileReadStatus::Unreadable:
        return QStringLiteral("ファイルを読めません: %1").arg(path);
    }
    return path;
}

QString shownLine(QString text, int longest)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    return text.size() > longest ? text.left(longest - 1) + QStringLiteral("…") : text;
}

} // namespace storage
