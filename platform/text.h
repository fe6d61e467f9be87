#pragma once
// Texts between the arithmetic (UTF-8 std::string) and Qt (QString).
#include <string>

#include <QString>

namespace platform {

inline QString qstr(const std::string &s)
{
    return QString::fromStdString(s);
}

inline std::string str(const QString &s)
{
    return s.toStdString();
}

} // namespace platform
