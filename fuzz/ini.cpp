// Settings files as a shop brings them (UTF-8 or its legacy code page, damaged or not): read,
// one value changed, written and read again; the value set is the value read.
#include "fuzz_support.h"
#include "runtime/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192) return 0;
    const QByteArray input = fuzz::bytes(data, size);
    // The last line of the input names what to set: "section|key|value".
    const qsizetype nl = input.lastIndexOf('\n');
    const QByteArray file = nl < 0 ? input : input.left(nl + 1);
    const QStringList set = QString::fromUtf8(nl < 0 ? QByteArray() : input.mid(nl + 1)).split(u'|');
    const QString path = fuzz::scratchFile("daru.ini", file);
    rt::IniFile ini = rt::IniFile::load(path);
    (void)ini.value(QStringLiteral("SHOW"), QStringLiteral("LsCycle"));
    // Written back unchanged, the file keeps every byte.
    const QString same = fuzz::scratchFile("same.ini", QByteArray());
    if (!ini.save(same) || fuzz::readFile(same) != file) __builtin_trap();
    if (set.size() != 3 || !ini.setValue(set[0], set[1], set[2])) return 0;
    if (!ini.save(path)) return 0;
    const QString value = set[2].simplified();
    const bool plain = value == set[2] && !value.startsWith(u'"') && !value.startsWith(u'\'')
                       && !value.contains(QChar(0xFFFD)) && !value.contains(QChar(0xFEFF));
    // A file read as UTF-8 (it was valid UTF-8) keeps the value exactly as it was set.
    if (plain && QString::fromUtf8(file).toUtf8() == file
        && rt::ProfileString(path, set[0], set[1], QStringLiteral("<missing>")) != value)
        __builtin_trap();
    return 0;
}
