#include "telescope/mountwords.h"

#include <cstddef>

#include "platform/text.h"

namespace telescope {

namespace {

// The row of a table of words for a value of an enum, in the enum's order; the first
// for a value out of it.
template <typename Words, std::size_t N, typename Enum>
const Words &rowOf(const Words (&table)[N], Enum value)
{
    const auto i = static_cast<std::size_t>(value);
    return table[i < N ? i : 0];
}

// Each state as the window shows it and as scripts read it, in the enum's order.
struct StateWords {
    const char16_t *text;
    const char *name;
};
constexpr StateWords stateWords[] = {
    {u"未接続", "disconnected"}, {u"接続中", "connecting"}, {u"停止", "stopped"}, {u"導入中", "slewing"},
    {u"追尾中", "tracking"},     {u"パーク", "parked"},     {u"切断", "lost"},
};

} // namespace

QString stateText(MountState state)
{
    return QString::fromUtf16(rowOf(stateWords, state).text);
}

QString stateName(MountState state)
{
    return QString::fromLatin1(rowOf(stateWords, state).name);
}

bool stateIsAlarm(MountState state)
{
    return state == MountState::Lost;
}

QString pierText(core::PierSide side)
{
    return side == core::PierSide::West   ? QStringLiteral("西側")
           : side == core::PierSide::East ? QStringLiteral("東側")
                                          : QString();
}

QString pierName(core::PierSide side)
{
    return side == core::PierSide::West   ? QStringLiteral("west")
           : side == core::PierSide::East ? QStringLiteral("east")
                                          : QString();
}

QString lostText()
{
    return QStringLiteral("望遠鏡との接続が切れました。望遠鏡は動いているかもしれません。");
}

QString cannotReach(const QString &host, int port)
{
    return QStringLiteral("サーバー %1:%2 に接続できません").arg(host).arg(port);
}

QString refusedHost(const QString &host)
{
    if (!host.contains(QLatin1Char(':')))
        return {};
    return QStringLiteral("IPv6 のアドレスには接続できません: \"%1\"（IPv4 のアドレスかホスト名で）").arg(host);
}

namespace words {

namespace {

// Each command's outcomes, in the enum's order.
struct CommandWords {
    const char16_t *done;
    const char16_t *refused;
    const char16_t *notShown;
};
constexpr CommandWords commandWords[] = {
    {u"同期しました", u"望遠鏡が同期を受け付けませんでした", u"望遠鏡が同期した位置を示しません"},
    {u"パークしました", u"望遠鏡がパークできませんでした", u"パークが %1 秒で終わりません。望遠鏡は動いているかもしれません"},
    {u"パーク解除しました", u"望遠鏡がパークを解除できませんでした", u"望遠鏡がパーク解除を示しません"},
    {u"追尾を入れました", u"望遠鏡が追尾を切り替えられませんでした", u"望遠鏡が追尾の切り替えを示しません"},
    {u"追尾を切りました", u"望遠鏡が追尾を切り替えられませんでした", u"望遠鏡が追尾の切り替えを示しません"},
    {u"停止しました", u"望遠鏡が停止できないと答えました",
     u"望遠鏡に停止を送りましたが、返事がありません。止まったかどうかわかりません"},
};

} // namespace

QString commandDone(MountCommand command)
{
    return QString::fromUtf16(rowOf(commandWords, command).done);
}

QString commandRefused(MountCommand command)
{
    return QString::fromUtf16(rowOf(commandWords, command).refused);
}

QString commandNotShown(MountCommand command, double parkSeconds)
{
    const QString text = QString::fromUtf16(rowOf(commandWords, command).notShown);
    return command == MountCommand::Park ? text.arg(parkSeconds) : text;
}

QString shown(const std::string &s)
{
    QString text = platform::qstr(s);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            c = QChar::ReplacementCharacter;
    return text;
}

QString numberText(double v)
{
    return QString::number(v, 'g', 10);
}

QString serverName(const QString &host, int port)
{
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
           + QString::number(port);
}

QString notConnected(const char *action)
{
    return QStringLiteral("望遠鏡に接続していないので、%1できません").arg(QString::fromUtf8(action));
}

QString placeOutOfRange(double raHours, double decDeg)
{
    return QStringLiteral("範囲外の位置は送りません（赤経 %1 h、赤緯 %2°）").arg(numberText(raHours), numberText(decDeg));
}

QString noSuchMount(const std::string &wanted, const QStringList &names)
{
    QStringList all;
    for (const QString &n : names)
        all << shown(n.toStdString());
    return QStringLiteral("サーバーに望遠鏡「%1」がありません（あるもの: %2）")
        .arg(shown(wanted), all.isEmpty() ? QStringLiteral("なし") : all.join(QStringLiteral("、")));
}

QString limitPassed(const QString &server, StreamLimit limit)
{
    switch (limit) {
    case StreamLimit::Nesting:
        return QStringLiteral("サーバー %1 から %2 段より深く入れ子になった XML が届いたので、切断しました")
            .arg(server)
            .arg(maxNesting);
    case StreamLimit::ElementSize:
        return QStringLiteral("サーバー %1 から %2 MiB を超える要素が届いたので、切断しました")
            .arg(server)
            .arg(maxElementBytes >> 20);
    default:
        return QStringLiteral("サーバー %1 から BLOB が届いたので、切断しました（RYX は BLOB を受け付けません）").arg(server);
    }
}

QString unreadableValue(const PropertyCopy &p, const std::string &text)
{
    return QStringLiteral("望遠鏡「%1」から読めない値が届きました（%2 %3）。無視しました")
        .arg(shown(p.device), shown(p.name), shown(text));
}

QString valuesOutOfRange(const PropertyCopy &p)
{
    QString values;
    for (const Element &e : p.elements)
        values += QStringLiteral(" %1=%2").arg(shown(e.name), numberText(e.number));
    return QStringLiteral("望遠鏡「%1」から範囲外の値が届きました（%2%3）。無視しました").arg(shown(p.device), shown(p.name), values);
}

} // namespace words

} // namespace telescope
