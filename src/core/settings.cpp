#include "core/settings.h"

#include "core/globals.h"
#include "runtime/profile.h"

QString read_setting(const IniKey &key)
{
    return rt::ProfileString(ini_file, QString::fromUtf8(key.section), QString::fromUtf8(key.key),
                             QString::fromUtf8(key.fallback));
}

int write_setting(const IniKey &key, const QString &value)
{
    return rt::SetProfileString(ini_file, QString::fromUtf8(key.section), QString::fromUtf8(key.key), value);
}
