/*
 * Provides a reversible byte cipher behind the CipherLibrary interface and two wrappers that
 * encipher and decipher a password under one fixed key. Enciphering XORs each UTF-8 byte with the
 * cycling key byte and a running state, then advances that state from the cipher byte just
 * produced. Deciphering rebuilds the same state sequence from the cipher bytes it reads, so the
 * two directions stay in step. set_dbpwd and get_dbpwd call encryptstringfun1 and
 * decryptstringfun1 with an output buffer pre-filled with 512 blanks.
 */
#include "core/string_cipher.h"

#include <QByteArray>

namespace {

// The application's fixed key, the same for both directions.
const QString &cipher_key()
{
    static const QString key = QStringLiteral("松竹KWX茶叶烘焙工艺展示馆旧版");
    return key;
}

const int kOutBufferLength = 512;

// The state starts at the sum of the key's bytes modulo 256; for example, key bytes 0x41 and 0x42
// give 0x83.
unsigned char start_state(const QByteArray &key)
{
    unsigned sum = 0;
    for (char c : key) sum += static_cast<unsigned char>(c);
    return static_cast<unsigned char>(sum);
}

// The state advances from the cipher byte rather than the plain byte, so the decipherer, which
// sees only cipher bytes, can derive the same sequence; for example, state 1 and cipher byte 2
// give 1*31+2+7 = 40.
unsigned char next_state(unsigned char state, unsigned char cipherByte)
{
    return static_cast<unsigned char>(state * 31u + cipherByte + 7u);
}

class StringCipher final : public CipherLibrary {
public:
    bool EncryptStringFun1(QString &inbuffer, QString &keystr, QString &outbuffer) override
    {
        const QByteArray key = keystr.toUtf8();
        // An empty key is refused, because i % key.size() would otherwise divide by zero.
        if (key.isEmpty()) return false;
        const QByteArray plain = inbuffer.toUtf8();
        QByteArray out(plain.size(), '\0');
        unsigned char state = start_state(key);
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const auto c = static_cast<unsigned char>(static_cast<unsigned char>(plain[i])
                                                      ^ static_cast<unsigned char>(key[i % key.size()]) ^ state);
            out[i] = static_cast<char>(c);
            state = next_state(state, c);
        }
        // Each cipher byte becomes two upper-case hex digits, so the text is twice as long as the
        // UTF-8 input.
        outbuffer = QString::fromLatin1(out.toHex().toUpper());
        return true;
    }

    bool DecryptStringFun1(QString &inbuffer, QString &keystr, QString &outbuffer) override
    {
        const QByteArray key = keystr.toUtf8();
        const QByteArray hex = inbuffer.toLatin1();
        // An odd length or any non-hex character is refused before decoding, and outbuffer is left
        // unchanged.
        if (key.isEmpty() || hex.size() % 2 != 0) return false;
        for (char c : hex) {
            if (!QByteArrayView("0123456789ABCDEFabcdef").contains(c)) return false;
        }
        const QByteArray in = QByteArray::fromHex(hex);
        QByteArray plain(in.size(), '\0');
        unsigned char state = start_state(key);
        for (qsizetype i = 0; i < in.size(); ++i) {
            const auto c = static_cast<unsigned char>(in[i]);
            plain[i] = static_cast<char>(c ^ static_cast<unsigned char>(key[i % key.size()]) ^ state);
            // The state is fed the cipher byte, exactly as in enciphering; feeding it the
            // recovered plain byte would desynchronise every byte after the first.
            state = next_state(state, c);
        }
        // Bytes that are not valid UTF-8, for example from a different key, still convert, but
        // with replacement characters.
        outbuffer = QString::fromUtf8(plain);
        return true;
    }
};

} // namespace

std::unique_ptr<CipherLibrary> make_string_cipher() { return std::make_unique<StringCipher>(); }

QString set_dbpwd(const QString &in_dbpwd)
{
    QString in = in_dbpwd;
    QString v_name = cipher_key();
    QString out_string(kOutBufferLength, u' ');
    encryptstringfun1(in, v_name, out_string);
    return out_string;
}

QString get_dbpwd(const QString &in_dbpwd)
{
    QString in = in_dbpwd;
    QString v_name = cipher_key();
    QString out_string(kOutBufferLength, u' ');
    decryptstringfun1(in, v_name, out_string);
    return out_string;
}
