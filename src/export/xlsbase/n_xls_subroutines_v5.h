#pragma once
// Byte-level toolbox of the spreadsheet writers: of_pack packs one field little-endian into a
// byte string of its own. The writers build whole records with xls::Record (xls_record.h),
// which packs the same fields the same way.
#include <QByteArray>
#include <QString>
#include <concepts>

class n_xls_subroutines_v5 {
public:
    virtual ~n_xls_subroutines_v5() = default;

    // Line breaks become single line feeds (CR LF, lone CR and CR runs ending in LF).
    virtual QString of_str2xls(const QString &as_str);
    // "d": the 8 bytes of the IEEE double, least significant first. Any other code shows the
    // box "错误" / "参数类型错误of_pack('<code>',double)" and gives eight zero bytes.
    virtual QByteArray of_pack(char ac_conv_type, double ad_val);
    // "v" 2 bytes, "V" 4 bytes, "C"/"c" 1 byte, low byte first; bits above the width are cut
    // off. Any other code shows "错误" / "非法的参数类型of_pack('<code>', ulong)" and gives an
    // empty byte string. A code of 0 stands for a null code.
    virtual QByteArray of_pack(char ac_conv_type, quint32 al_val);
    // Pairs of hex digits (capital A-F only; other characters count 0) to bytes; a last odd
    // digit reads as 0x. An empty or null text gives a null byte string.
    virtual QByteArray of_pack_hex(const QString &as_val);

    // Any integer packs through the unsigned-long form (negative numbers as two's complement),
    // so that of_pack('v', 8) does not have to choose between the two overloads.
    template <std::integral T>
    QByteArray of_pack(char ac_conv_type, T al_val) { return of_pack(ac_conv_type, quint32(al_val)); }
};
