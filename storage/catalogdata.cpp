#include "storage/catalogdata.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The catalogue's resource lives in a static library, where nothing else refers to
// it: it must be registered by hand, and from outside any namespace, as the macro
// declares its registration function where it stands.
static void registerCatalogResource()
{
    Q_INIT_RESOURCE(catalog);
}

namespace storage {

namespace {

QByteArray resourceText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

core::Catalog load()
{
    registerCatalogResource();
    const QByteArray stars = resourceText(QStringLiteral(":/catalog/stars.txt"));
    const QByteArray deepSky = resourceText(QStringLiteral(":/catalog/ngc.txt"));
    const QByteArray japanese = resourceText(QStringLiteral(":/catalog/japanese.txt"));
    return core::Catalog(view(stars), view(deepSky), view(japanese));
}

} // namespace

const core::Catalog &builtInCatalog()
{
    static const core::Catalog catalog = load();
    return catalog;
}

} // namespace storage
