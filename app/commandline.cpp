#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

#include "app/cli.h"
#include "platform/clock.h"

namespace cli {

namespace {

const QString programName = QStringLiteral("ryx");

// The options that take a value.
const QStringList valueOptions{QStringLiteral("at"), QStringLiteral("find"), QStringLiteral("object"),
                               QStringLiteral("table"), QStringLiteral("horizon")};

Request usageError(const QString &message)
{
    Request r;
    r.action = Action::UsageError;
    r.error = message;
    return r;
}

// The instant of "YYYY-MM-DD HH:MM[:SS]" in local civil time (or, when a date alone
// may be given, "YYYY-MM-DD": that date's noon), or why there is none: no valid date
// and time, or a date the zone skipped. ASCII digits only: the value comes from
// scripts.
struct LocalInstant {
    std::optional<std::int64_t> utcMs;
    bool skippedDate = false;
};

LocalInstant localInstant(const QString &text, bool dateAlone)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch() || (m.captured(4).isEmpty() && !dateAlone))
        return {};
    auto field = [&m](int i) { return m.captured(i).toInt(); }; // a missing second is 0
    const int hour = m.captured(4).isEmpty() ? 12 : field(4);
    LocalInstant i;
    i.utcMs = platform::instantOfLocal(field(1), field(2), field(3), hour, field(5), field(6));
    i.skippedDate = !i.utcMs && QDate(field(1), field(2), field(3)).isValid() && field(1) >= 1
                    && !platform::dateExists(field(1), field(2), field(3));
    return i;
}

// Why the parser refused the arguments, in the program's words.
QString parseProblem(const QStringList &args, const QStringList &unknownNames)
{
    QString lastValueOption;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1Char('-')))
            continue;
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        const QString bare = name.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        if (unknownNames.contains(bare))
            return QStringLiteral("不明なオプションです: %1").arg(name);
        if (arg.contains(QLatin1Char('=')) && !valueOptions.contains(bare))
            return QStringLiteral("このオプションは値を取りません: %1").arg(arg);
        if (valueOptions.contains(bare))
            lastValueOption = bare;
    }
    if (!unknownNames.isEmpty())
        return QStringLiteral("不明なオプションです: %1").arg(unknownNames.join(QLatin1String(", ")));
    // What remains: an option with a value came last, without it.
    if (lastValueOption == QLatin1String("at"))
        return QStringLiteral("--at の後に日時がありません");
    return QStringLiteral("--%1 の後に値がありません").arg(lastValueOption);
}

} // namespace

Request parseArguments(const QStringList &args)
{
    if (isScopeRequest(args))
        return parseScopeArguments(args);
    QCommandLineParser parser;
    // "-odd.ini" is one unknown option, not seven letters; "-h" still asks for help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption print(QStringLiteral("print"));
    const QCommandLineOption find(QStringLiteral("find"), QString(), QStringLiteral("text"));
    const QCommandLineOption polar(QStringLiteral("polar"));
    const QCommandLineOption night(QStringLiteral("night"));
    const QCommandLineOption at(QStringLiteral("at"), QString(), QStringLiteral("time"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption j2000(QStringLiteral("j2000"));
    const QCommandLineOption refraction(QStringLiteral("refraction"));
    const QCommandLineOption object(QStringLiteral("object"), QString(), QStringLiteral("name"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("minutes"));
    const QCommandLineOption list(QStringLiteral("list"));
    const QCommandLineOption horizon(QStringLiteral("horizon"), QString(), QStringLiteral("file"));
    parser.addOptions({help, version, print, find, polar, night, at, json, j2000, refraction, object, table, list, horizon});
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{programName} + args))
        return usageError(parseProblem(args, parser.unknownOptionNames()));

    Request r;
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(help)) {
        r.action = Action::Help;
        return r;
    }
    if (parser.isSet(version)) {
        r.action = Action::Version;
        return r;
    }
    const int actions = int(parser.isSet(print)) + int(parser.isSet(find)) + int(parser.isSet(polar))
                        + int(parser.isSet(night)) + int(parser.isSet(list));
    if (actions > 1)
        return usageError(QStringLiteral("--print, --find, --polar, --night, --list はどれか一つだけです"));
    if (actions == 0) {
        if (parser.isSet(horizon))
            return usageError(QStringLiteral("--horizon は --print, --night, --list と一緒に使います"));
        for (const QCommandLineOption *o : {&at, &json, &j2000, &refraction, &object, &table})
            if (parser.isSet(*o))
                return usageError(QStringLiteral("--at, --json, --j2000, --refraction, --object と --table は "
                                                 "--print, --find, --polar, --night, --list と一緒に使います"));
        r.action = Action::Window;
        r.file = files.value(0);
        return r;
    }

    r.action = parser.isSet(print)  ? Action::Print
               : parser.isSet(find) ? Action::Find
               : parser.isSet(polar) ? Action::Polar
               : parser.isSet(list) ? Action::List
                                     : Action::Night;
    r.json = parser.isSet(json);
    r.j2000 = parser.isSet(j2000);
    r.refraction = parser.isSet(refraction);
    r.objectName = parser.value(object);
    r.findText = parser.value(find);
    const bool takesObject = r.action == Action::Print || r.action == Action::Night;
    const bool takesFile = takesObject || r.action == Action::List;
    if (files.size() > (takesFile ? 1 : 0))
        return usageError(takesFile ? QStringLiteral("指定できるファイルは一つだけです")
                                    : QStringLiteral("このオプションにはファイルを指定できません"));
    r.file = files.value(0);
    if (parser.isSet(object) && (!takesObject || !r.file.isEmpty()))
        return usageError(QStringLiteral("--object は --print か --night と、ファイルの代わりに使います"));
    if (parser.isSet(object) && r.objectName.trimmed().isEmpty())
        return usageError(QStringLiteral("--object の後に天体の名前がありません"));
    // A second value would silently win over the first.
    for (const QCommandLineOption *o : {&at, &object, &find, &table, &horizon})
        if (parser.values(*o).size() > 1)
            return usageError(QStringLiteral("--%1 は一度だけ指定できます").arg(o->names().constFirst()));
    if (parser.isSet(find) && r.findText.trimmed().isEmpty())
        return usageError(QStringLiteral("--find の後に探す名前がありません"));
    if (parser.isSet(horizon)) {
        if (!takesFile)
            return usageError(QStringLiteral("--horizon は --print, --night, --list と一緒に使います"));
        r.horizonFile = parser.value(horizon);
        if (r.horizonFile.trimmed().isEmpty())
            return usageError(QStringLiteral("--horizon の後に地平線ファイルがありません"));
    }
    if ((r.j2000 || r.refraction) && r.action != Action::Print && r.action != Action::Night)
        return usageError(QStringLiteral("--j2000 と --refraction は --print か --night と一緒に使います"));
    if (parser.isSet(table)) {
        bool ok = false;
        const int step = parser.value(table).toInt(&ok);
        if (r.action != Action::Night)
            return usageError(QStringLiteral("--table は --night と一緒に使います"));
        if (!ok || step < 1 || step > 720)
            return usageError(QStringLiteral("--table の間隔が正しくありません: \"%1\"（1 から 720 までの分で）")
                                  .arg(parser.value(table)));
        r.tableStep = step;
        if (r.json)
            return usageError(QStringLiteral("--table の表は CSV です: --json とは一緒に使えません"));
    }
    if (parser.isSet(at)) {
        if (r.action == Action::Find)
            return usageError(QStringLiteral("--find には --at を指定できません"));
        const bool night_ = r.action == Action::Night || r.action == Action::List;
        const LocalInstant instant = localInstant(parser.value(at), night_);
        r.at = instant.utcMs;
        if (instant.skippedDate)
            return usageError(QStringLiteral("--at の日付 \"%1\" はこのタイムゾーンにはありません（日付変更線を越えて飛ばされた日です）")
                                  .arg(parser.value(at).trimmed().left(10)));
        if (!r.at)
            return usageError(QStringLiteral("--at の日時が正しくありません: \"%1\"（\"%2\" の形で）")
                                  .arg(parser.value(at),
                                       night_ ? QStringLiteral("YYYY-MM-DD[ HH:MM[:SS]]")
                                              : QStringLiteral("YYYY-MM-DD HH:MM[:SS]")));
    }
    return r;
}

QString usageText()
{
    return QStringLiteral(
        "使い方:\n"
        "  ryx [ファイル]          ウィンドウを開く（ファイルは天体位置ファイル）\n"
        "  ryx -- ファイル         名前が \"-\" で始まるファイルを開く\n"
        "  ryx --print [--at \"YYYY-MM-DD HH:MM[:SS]\"] [--json] [--j2000] [--refraction]\n"
        "              [--horizon 地平線ファイル] [ファイル | --object 名前]\n"
        "                          ウィンドウを開かずに一度計算して、結果を表示する\n"
        "  ryx --find 名前 [--json]\n"
        "                          カタログから天体を探して、よく合うものから 50 まで表示する\n"
        "  ryx --polar [--at \"YYYY-MM-DD HH:MM[:SS]\"] [--json]\n"
        "                          極軸望遠鏡の中の北極星（南半球ではσ Oct）の位置を表示する\n"
        "  ryx --night [--at \"YYYY-MM-DD[ HH:MM[:SS]]\"] [--json] [--table 分]\n"
        "              [--horizon 地平線ファイル] [ファイル | --object 名前]\n"
        "                          その夜の日の入り・薄明・天体の出没と南中・月を表示する\n"
        "  ryx --list [--at \"YYYY-MM-DD[ HH:MM[:SS]]\"] [--json] [--horizon 地平線ファイル]\n"
        "             [リストのファイル]\n"
        "                          観測リスト（既定は ryx.ini の隣の ryxlist.txt）の天体を\n"
        "                          その夜の南中の順に、高度・時角・出・南中・入・限界までと表示する\n"
        "  ryx --scope HOST[:PORT] [--device 名前] --status [--json] [ファイル | --object 名前]\n"
        "  ryx --scope HOST[:PORT] [--device 名前] --goto [--send-site] [--force]\n"
        "              [--horizon 地平線ファイル] [ファイル | --object 名前]\n"
        "  ryx --scope HOST[:PORT] [--device 名前] --sync [--send-site] [--force] [--json]\n"
        "              [ファイル | --object 名前]\n"
        "  ryx --scope HOST[:PORT] [--device 名前] --abort | --park | --unpark\n"
        "  ryx --scope HOST[:PORT] [--device 名前] --watch [--flip | --stop-at-limit] [--json]\n"
        "              [ファイル | --object 名前]\n"
        "                          INDI サーバーの望遠鏡の位置を表示し、天体に導入・同期し、\n"
        "                          止め、パークし、パークを解除する（ポートは省略すると 7624、\n"
        "                          IPv6 は不可）。導入は今の恒星時で判断し、地平線の下（5 分後も）・\n"
        "                          太陽から 15° 以内・望遠鏡の地点で地平線の下の天体は送らない。\n"
        "                          観測地点の地平線（ryx.ini か --horizon）の陰の天体も送らない\n"
        "  ryx -h | --help         この使い方を表示する\n"
        "  ryx --version           バージョンを表示する\n"
        "\n"
        "  --print                 日付・現在時刻・LST(0)・地方恒星時・赤経・赤緯・時角・\n"
        "                          時角(下)・高度・方位角・メモと、南中時刻・南中高度を表示する。\n"
        "                          LST(0)・観測地点・オプションと天体は ryx.ini から読む。\n"
        "                          ファイルを指定すると、天体はそのファイルから読む。\n"
        "                          どのファイルにも書き込まない\n"
        "  --at \"YYYY-MM-DD HH:MM[:SS]\"\n"
        "                          いまではなく、この日時（地方時）で計算する。--night と\n"
        "                          --list では日付だけでもよく、その日の正午（その夕方からの夜）になる\n"
        "  --json                  結果を JSON で表示する。LST(0) を入力で使うときは\n"
        "                          lst0_error_s（その日の値との差、秒）と lst0_drift_s\n"
        "                          （自動更新の積み重なったずれ、1 日 0.445 秒）も出す\n"
        "  --j2000                 赤経・赤緯を J2000 として、その日の視位置にして計算する\n"
        "  --refraction            高度に大気差を加える。地平線の 1° 下までは全部、2° 下までは\n"
        "                          少しずつ加え、それより下は幾何学的な高度のまま\n"
        "  --object 名前           天体をカタログから選ぶ。名前（別名・日本語名も）がそのまま合うか、\n"
        "                          その名前で始まる天体が一つだけのときに選ぶ。大文字・小文字、空白、\n"
        "                          \"-\"、全角・半角、ひらがな・カタカナ、長音符は区別しない。\n"
        "                          決まらなければ候補を五つまで表示して終わる（太陽は選べない）\n"
        "  --table 分              --night で、その間隔の時刻・時角・高度・方位角の表（CSV）を出す\n"
        "  --horizon 地平線ファイル\n"
        "                          この実行だけ、ryx.ini の地平線の代わりにこのファイルの地平線を使う。\n"
        "                          地平線があると --night と --list はその上に見える時間（見える、\n"
        "                          JSON では visible）を、--print はその方位の地平線の高度\n"
        "                          （horizon_deg）と、その陰かどうか（behind_horizon）を出す。\n"
        "                          --scope --goto はその陰（5 分後も）の天体を送らない\n"
        "  --watch                 望遠鏡を見続け、状態が変わるたびと 1 分ごとに 1 行（--json なら\n"
        "                          JSON を 1 行に一つ）表示する。Ctrl+C, SIGTERM で終了コード 0\n"
        "  --flip                  --watch で、時角の限界を過ぎ子午線を 1 分過ぎたら同じ天体へ\n"
        "                          もう一度導入して子午線反転し、ピアの側が変わったか確かめる\n"
        "                          （4 分おきに 3 回まで、だめなら追尾を止める）\n"
        "  --stop-at-limit         --watch で、時角の限界で追尾を止める\n"
        "  --send-site             --goto, --sync で、望遠鏡が別の地点を持っていても観測地点を送る\n"
        "  --force                 --goto で高度 1° 未満の天体や地平線ファイルの地平線の陰の天体を、\n"
        "                          --sync で 5° を超える差を、それでも送る（空の地平線の下と\n"
        "                          太陽の近くは送らない）\n"
        "  --                      オプションの終わり\n"
        "\n"
        "終了コード: 0 成功, 1 ファイルや天体を使えない（見つからない）・導入しない（届かない）,\n"
        "            2 使い方の誤り, 3 望遠鏡に接続できない（接続が切れた）,\n"
        "            130, 143 導入・パーク中に Ctrl+C, SIGTERM で止めた（停止を送ってから）\n");
}

int run(const Request &request)
{
    // The zone every local time is read in: one the system cannot read is UTC, which
    // a script should hear of rather than find in its times.
    const bool computes = request.action != Action::Help && request.action != Action::Version
                          && request.action != Action::UsageError && request.action != Action::Window;
    if (computes)
        if (const std::optional<QString> tz = platform::unreadableZone())
            complain(QStringLiteral("TZ「%1」を読めません。UTC として計算します").arg(printable(*tz)));
    switch (request.action) {
    case Action::Help:
        return output(usageText());
    case Action::Version:
        return output(QStringLiteral("RYX " RYX_VERSION "\n"));
    case Action::Print:
        return print(request);
    case Action::Find:
        return find(request);
    case Action::Polar:
        return polar(request);
    case Action::Night:
        return night(request);
    case Action::List:
        return list(request);
    case Action::Scope:
        return scope(request);
    case Action::UsageError:
        complain(request.error);
        write(stderr, QLatin1Char('\n') + usageText());
        return 2;
    case Action::Window:
        break;
    }
    return 2;
}

} // namespace cli
