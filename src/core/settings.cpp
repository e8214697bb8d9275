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
    // The file is read without the blanks around a value and without one pair of quotes
    // around it: such a value is stored in quotes, so that it reads back as it was given.
    const bool inQuotes = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                          && value.back() == value.front();
    const QString stored = value != value.trimmed() || inQuotes ? u'"' + value + u'"' : value;
    return rt::SetProfileString(ini_file, QString::fromUtf8(key.section), QString::fromUtf8(key.key), stored);
}
